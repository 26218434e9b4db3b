// Mesa's software GL driver is loaded and unloaded at run time; what it keeps until exit shows up
// in sanitizer builds as leaks from unknown modules that no suppression can name. This program
// only checks for memory errors, not leaks.
#if defined(__SANITIZE_ADDRESS__)
#define SPOTON_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SPOTON_ASAN 1
#endif
#endif

#ifdef SPOTON_ASAN
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

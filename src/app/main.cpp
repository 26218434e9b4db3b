#include "platform/engine.h"
int main() { return 0; }

#pragma once
// Hiding secrets in URLs before they reach a log line, an error text or the automation
// interface. The outside services take account ids and keys in the query string, and curl
// may echo the URL back in its error texts, so everything the web layer shows goes through
// here first.
#include <string>
#include <string_view>

namespace engine {

// True for query parameter names that carry credentials: id, key, token, secret, password,
// sign, appid, appkey (any case), and longer names built on them such as "api_key",
// "access_token" or "client_secret". Errs on the side of hiding too much.
bool isSecretParameterName(std::string_view name);

// `url` with the value of every secret query parameter replaced by "***" and any
// "user:password@" before the host replaced by "***@". Everything else is kept as it was,
// so the result still tells which service and path were asked. An empty value stays empty:
// "key=" in a log says the key is not configured, which is worth seeing and gives nothing away.
//   redactUrl("https://h/api?id=42&key=abc&type=1") == "https://h/api?id=***&key=***&type=1"
std::string redactUrl(std::string_view url);

// Redacts every URL-like query fragment ("?name=value" or "&name=value") found anywhere in a
// free text, such as an error message that quotes the URL it failed on.
std::string redactText(std::string_view text);

}  // namespace engine

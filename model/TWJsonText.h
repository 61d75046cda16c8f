#pragma once

#include <string>
#include <string_view>

// A JSON string for raw bytes. Valid UTF-8 is written as it is (with the escapes JSON needs);
// every byte that is not part of valid UTF-8 is written as the escape \udcXX (XX its value
// in hex), a lone low surrogate no real text holds, so the bytes can be restored exactly
// (TWJsonReader::readString does).
std::string jsonStringForBytes(std::string_view bytes);
// The same, appended to `json`.
void appendJsonStringForBytes(std::string& json, std::string_view bytes);

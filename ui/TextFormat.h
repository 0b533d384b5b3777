#pragma once
// Localised formats filled without printf: the string table is data, so a format with more,
// fewer or other conversions than the caller has values must not reach printf. Each %s, %d, %i
// or %u takes the next value ("" once they run out); %% is a percent sign; anything else stays.

#include <initializer_list>
#include <string>

std::string FillFormat(const char* format, std::initializer_list<std::string> values);

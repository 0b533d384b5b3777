#pragma once
// Fills a string-table text's %s and %d with the values in order; a text without them (a key
// with no table behind it) gets the values after it, so that nothing is lost.

#include <initializer_list>
#include <string>

std::string FillText(std::string pattern, std::initializer_list<std::string> values);

#pragma once
// A plain-text account of a world that processes of one network game can compare: one line
// "object <id> <owner> <x> <y>" for every object, in id order, positions rounded to whole units.

#include <string>

class ObjectDatabase;

std::string DescribeObjects(const ObjectDatabase& objects);

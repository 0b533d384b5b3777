#pragma once
// The mouse pointers, drawn in code: black is transparent. Each pointer's hot spot matches the
// offset the interface moves it by (the arrow tip at (1, 1), the flag's foot at (1, 19), the
// centre of the round "not allowed" pointers at (10, 10)).

#include "Canvas.h"

#include <string>
#include <vector>

struct PointerFrame {
    std::string fileName; // "curnorm001.bmp"
    Canvas picture;
};

std::vector<PointerFrame> MakePointers();

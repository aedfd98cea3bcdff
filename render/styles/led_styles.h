// LED block styles: stacks of small rounded blocks like the columns of a
// hardware level meter (ids 0-3; geometry in led_layout.h).
#pragma once

#include "render/spectrum_frame.h"

void DrawBlockLedStyle(SpectrumFrame& frame);       // 0 "块状LED"
void DrawMirroredLedStyle(SpectrumFrame& frame);    // 1 "左右镜像双声道LED"
void DrawReflectedLedStyle(SpectrumFrame& frame);   // 2 "上下镜像LED"
void DrawHorizontalLedStyle(SpectrumFrame& frame);  // 3 "左右横向LED柱块"

// The dispatch from a style id to the routine that draws it.
#pragma once

#include <array>

#include "core/catalogue.h"
#include "render/spectrum_frame.h"
#include "render/styles/style_shapes.h"

// Draws one style into frame.renderTarget between the background and the
// overlays; reads the frame, replaces only its frame brush.
using StyleRoutine = void (*)(SpectrumFrame& frame);

using StyleTable = std::array<StyleRoutine, kStyleCount>;

// The routine of a style id 0..49, or nullptr while that style has none (the
// frame then shows background and overlays only).
StyleRoutine StyleRoutineFor(int styleIndex);

// Lays out the style for this frame into the renderer's shape lists, which
// keep their buffers from frame to frame, and returns them. UI thread only.
const StyleShapes& LayoutFrameShapes(const SpectrumFrame& frame, int style);

#include "render/styles/particle_styles.h"

void RegisterParticleStyles(StyleTable&) {}

#include "GameApp.h"

#include "platform/Engine.h"
#include "platform/math/Random.h"

#include <cstdio>

int RunGame(const CommandLine& cl) {
    platform::Engine engine;
    engine.SetScene(std::make_unique<platform::Scene>("GameScene"));
    if (cl.seed) platform::Random::InitState(*cl.seed);
    if (!cl.headless) {
        std::fprintf(stderr, "mergewood: the window is not available in this build yet; use --headless --frames N\n");
        return 1;
    }
    const float dt = cl.fixedDt.value_or(1.0f / 60.0f);
    for (long f = 0; f < *cl.frames; ++f) engine.Frame(dt);
    return 0;
}

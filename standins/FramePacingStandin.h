#pragma once
// Until the renderer paces frames by presenting them, the application frame waits out the rest
// of a 60 Hz frame here, so an idle program does not spin a core.

void WaitForNextFrame();

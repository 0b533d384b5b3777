#pragma once
// Lets the object factory make the special effect classes in place of their placeholders.
void RegisterEffectClasses();
// Gives the placeholders back (for tests that register and leave).
void UnregisterEffectClasses();

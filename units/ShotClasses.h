#pragma once
// Lets the object factory make the shot kinds by class name; whoever makes shots registers
// them (Projectile's own registration does).

void RegisterShotClasses();
// Puts the factory's stand-ins back.
void UnregisterShotClasses();

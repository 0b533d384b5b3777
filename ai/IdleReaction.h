#pragma once
// What a player's idle creature does by itself: fight or flee an enemy in sight by the odds,
// cheer after a fight, and win neutral creatures it meets over to its player.

#include <cstdint>
#include <string>

class ContactInfo;
class Creature;
class GameThing;
class UnitAI;

// The odds a creature needs to stand and fight: its own fleeing values, counted harder when it
// is hurt. A creature of no hit points counts as unhurt.
float FleeThreshold(const Creature& unit);
// True when the unit attacked or fled (the think is over); `infidel` is the controller's flag
// that it fought since it last cheered.
bool ReactWhileIdle(UnitAI& controller, GameThing& unit, uint8_t& infidel);
// Gives every neutral creature among the contacts to the unit's player, with a chat line.
void WinOverNeutrals(const ContactInfo& contacts, GameThing& unit);
// The text with its first %s replaced by `name` and its first %d by `number`; nothing else in
// it is read as a format, so a text of any shape is safe.
std::string FillChatText(const std::string& text, const std::string& name, int32_t number);

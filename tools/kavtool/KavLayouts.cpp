/*
 * Describes the records as tables of fields and computes each field's byte offset from the sizes
 * before it. Small tables hold the part that one level of a class adds; Join strings them
 * together, base first, and ClassLayouts maps class names to the results. The order, type and
 * count of the entries are therefore the file format itself: moving or resizing one shifts
 * everything behind it. Field names are also the keywords of the text form, so renaming one
 * changes which texts can be read. The layouts are built on first use and then shared by
 * reference.
 */
#include "tools/kavtool/KavLayouts.h"

#include <map>
#include <strings.h>

namespace kavtool {
namespace {

using T = FieldType;

// A number field; nameBytes stays 0 because ValueBytes gives 4 for anything but a Name.
Field Value(const char* name, FieldType type, int count = 1) {
    return Field{name, type, count};
}
// The size is per value, so 10 names of 32 bytes take 320 bytes in the record.
Field Text(const char* name, int bytes = 32, int count = 1) {
    return Field{name, T::Name, count, bytes};
}
// Points whose y the scenario mirrors by the world's size.
Field Points(const char* name, int count, int group) {
    // The count is in floats, not points: 10 with a group of 2 means five (x, y) pairs, and 3 with
    // a group of 3 means one (x, y, z).
    return Field{name, T::F32, count, 0, true, group};
}

// Keeps the order of the parts, which becomes the byte order of the record. Names should stay
// unique across the parts joined, since Layout::Find stops at the first match and a second field
// of that name could not be set from text.
std::vector<Field> Join(std::initializer_list<std::vector<Field>> parts) {
    std::vector<Field> fields;
    for (const auto& part : parts)
        fields.insert(fields.end(), part.begin(), part.end());
    return fields;
}

// Starts the record of every class in the table and takes 92 bytes: position lies at 12, collision
// at 24 and rsrc_name at 48. A change here moves the fields of all classes.
const std::vector<Field> kGameThing = {
    Value("id", T::I32),        Value("player", T::I32),     Value("script", T::I32),
    Points("position", 3, 3),   Value("collision", T::Hex),  Value("radius", T::F32),
    Value("center", T::F32, 3), Value("rsrc_type", T::I32),  Text("rsrc_name"),
    Value("duration", T::F32),  Value("targetable", T::I32), Value("available", T::I32),
};

// Takes 296 bytes, from 92 to 388 when it follows kGameThing. The parts for movers, scenery and
// effects continue from there.
const std::vector<Field> kVObject = {
    Value("heading", T::F32),
    Value("scale", T::F32, 3),
    Value("bbox_scale", T::F32, 3),
    Value("hit_points", T::I32),
    Value("total_hit_points", T::I32),
    Value("num_rsrc", T::I32),
    Value("height_offset", T::F32),
    Value("follow_terrain", T::I32),
    Value("orient_to_terrain", T::I32),
    Value("float_on_water", T::I32),
    Text("shadow"),
    Value("shadow_scale", T::F32),
    Value("light_mode", T::I32),
    Value("shadow_mode", T::I32),
    Text("icon"),
    Value("kill_class", T::I32),
    Text("display_name"),
    Text("remains"),
    Text("motion_set"),
    Value("param", T::I32),
    Value("lod_distance", T::F32, 3),
    Value("resistance", T::F32, 11),
    Value("selectable", T::I32),
};

// Six floats, 24 bytes, which carry a record from 388 to 412. Both the actor part and the
// projectile part are placed after it.
const std::vector<Field> kMover = {
    Value("max_speed", T::F32), Value("acceleration", T::F32), Value("mass", T::F32),
    Value("gravity", T::F32),   Value("slope_limit", T::F32),  Value("grip", T::F32),
};

// Another 24 bytes, so what a creature or a Spectre adds begins at 436.
const std::vector<Field> kActor = {
    Value("collision_box", T::F32, 3),
    Value("turn_rate", T::F32),
    Value("sight_range", T::F32),
    Value("night_factor", T::F32),
};

// The file order puts vector_b before vector_a; sorting them by name would swap their bytes. The
// record ends at 476.
const std::vector<Field> kSpectre = {
    Value("pitch_speed", T::F32), Value("view_distance", T::F32), Value("follow", T::I32),
    Value("followed_id", T::U32), Value("vector_b", T::F32, 3),   Value("vector_a", T::F32, 3),
};

// Two words and three names, 104 bytes. It ends at 492, where the relic, crystal, fountain, rune
// and building parts begin.
const std::vector<Field> kScenery = {
    Value("spray", T::U32), Value("gibs", T::U32), Text("ambient_sound"),
    Text("owner_sound"),    Text("event_sound"),
};

// A creature: its costs, its ten sounds (hurt, death, gory death, attack 1, attack 2, interface,
// acknowledge, victory, idle loop, move loop), its fighting and its production time.
const std::vector<Field> kCreature = {Value("required_anima", T::F32, 3),
                                      Text("sounds", 32, 10),
                                      Value("engineer", T::U32),
                                      Value("experience", T::I32),
                                      Value("melee_min", T::I32, 2),
                                      Value("melee_max", T::I32, 2),
                                      Text("projectile"),
                                      Value("missile_damage", T::F32),
                                      Value("heal_rate", T::F32),
                                      Value("missile_range", T::F32),
                                      Value("production_time", T::F32),
                                      Value("attack_rate", T::F32, 2),
                                      Value("flee", T::F32, 2),
                                      Value("spare", T::F32),
                                      Value("run_anim_factor", T::F32),
                                      Value("int_attribute", T::I32)};
// Follows the 432 bytes of kCreature, so mount lies at 868 and the record ends at 900.
const std::vector<Field> kCrawler = {Text("mount")};
// A shot: its impact effect's template, the damage it deals (over the splash radius when that
// is not 0), how it flies (0 straight, 1 stuck to its target, 3 ballistic, 6 still) and the
// damage type.
const std::vector<Field> kProjectile = {Text("impact"),
                                        Value("damage", T::I32),
                                        Value("splash", T::F32),
                                        Value("spare_word", T::I32),
                                        Value("motion_mode", T::I32),
                                        Value("damage_type", T::I32)};

const std::vector<Field> kRelic = {Text("relic_sound")};
// Both are whole numbers here, unlike the rune's anima fields, which are floats.
const std::vector<Field> kCrystal = {Value("anima_amount", T::U32), Value("anima_kind", T::U32)};
// Adds 80 bytes to the scenery record. The five flags are separate 32-bit words, and a text line
// for them must give all five.
const std::vector<Field> kFountain = {
    Value("fountain_flags", T::U32, 5),
    Value("spray_colour", T::U32),
    Value("fountain_value", T::U32),
    Value("pool_size", T::F32),
    Value("dormant_time", T::I32),
    Value("dormant_spread", T::I32),
    Value("active_time", T::I32),
    Value("active_spread", T::I32),
    Text("erupt_sound"),
};
// The file gives the rune's anima of kind 1 before kind 0's.
const std::vector<Field> kRune = {
    Value("rune_type", T::U32),   Value("charges", T::U32),     Value("anima_kind1", T::F32),
    Value("anima_kind0", T::F32), Value("anima_kind2", T::F32), Value("rune_factor", T::F32),
};
// Comes straight after kVObject, without the scenery part, so spawn_class lies at 388.
const std::vector<Field> kDyingThing = {Text("spawn_class")};
// Joined directly to kGameThing, so class_a lies at 92 and none of the kVObject fields can be set
// on this record.
const std::vector<Field> kLauncher = {Text("class_a"), Text("class_b"), Value("count_a", T::I32),
                                      Value("count_b", T::I32), Text("launch_sound")};
// Also without kVObject. The three names come first and the three chances after them, so a class
// and its chance are not neighbours: class_a is at 92, chance_a at 188.
const std::vector<Field> kRandomThing = {
    Text("class_a"),           Text("class_b"),           Text("class_c"),
    Value("chance_a", T::F32), Value("chance_b", T::F32), Value("chance_c", T::F32),
    Text("spawn_sound"),
};
// Takes 328 bytes, from 492 to 820, of which the seven sounds fill 224. Five of the classes below
// append their own part at 820, so a field added here moves theirs too.
const std::vector<Field> kBuilding = {
    Value("cost", T::F32, 3),
    Value("capacity", T::F32, 3),
    Value("stored", T::F32, 3),
    Text("name_key"),
    Value("building_reserved", T::I32),
    Value("anim_start", T::F32),
    Value("full_scale_progress", T::F32),
    Value("start_scale", T::F32),
    Value("build_time", T::F32),
    Text("building_sounds", 32, 7),
    Value("rate", T::I32),
    Value("zots_kind", T::U32),
    Value("record_values", T::F32, 2),
};
// Shares the name node_name with kStorage. That works because no class joins both parts.
const std::vector<Field> kAnimaPlant = {
    Value("tap_radius", T::F32), Value("node_start", T::F32), Value("node_end", T::F32),
    Text("node_name"),           Text("collect_sound"),
};
const std::vector<Field> kStorage = {Value("max_node_scale", T::F32), Text("node_name")};
// damage and damage_type also occur in kProjectile, but a record holds one part or the other, so a
// lookup by name stays unambiguous.
const std::vector<Field> kMine = {
    Text("effect"),
    Value("damage", T::I32),
    Value("blast_radius", T::F32),
    Value("mine_reserved", T::I32),
    Value("mine_type", T::I32),
    Value("damage_type", T::I32),
};
// The two names alternate with floats; added to a building the fields lie at 820, 824, 856 and
// 860, and the record ends at 892.
const std::vector<Field> kGunTower = {
    Value("fire_rate", T::F32),
    Text("projectile"),
    Value("damage_factor", T::F32),
    Text("turret_node"),
};
// An effect's name as the game's string stores it: its buffer size, then the buffer.
const std::vector<Field> kEffect = {Value("effect_name_bytes", T::U32), Text("effect_name")};
const std::vector<Field> kObserver = {Value("view_heading", T::F32)};
// A single (x, y) pair, stored as two floats after the common part, at 92 and 96.
const std::vector<Field> kRect = {Points("corner", 2, 2)};
const std::vector<Field> kRadius = {Points("edge", 2, 2)};
// Room for exactly five pairs. The text line must give all ten numbers, even for a shorter path,
// and path_value follows at 132.
const std::vector<Field> kPath = {Points("points", 10, 2), Value("path_value", T::U32)};
const std::vector<Field> kRandomSound = {Text("sound"), Value("mean_gap", T::F32)};

// Orders class names without regard to case, so "missile" finds "Missile". Two keys that differ
// only in case would count as one, and the map would keep just the first.
struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

// The map is built on the first call, after which its entries stay in place. It copies the field
// tables above, which are set up during static initialisation, so code in another file must not
// reach it from its own static initialisers: the tables could still be empty then.
const std::map<std::string, Layout, NoCase>& ClassLayouts() {
    static const std::map<std::string, Layout, NoCase> layouts = {
        {"GameThing", Layout(kGameThing)},
        {"KeyPoint", Layout(kGameThing)},
        {"SpawnPoint", Layout(kGameThing)},
        {"ObserverPoint", Layout(Join({kGameThing, kObserver}))},
        {"KeyRect", Layout(Join({kGameThing, kRect}))},
        {"KeyRadius", Layout(Join({kGameThing, kRadius}))},
        {"KeyPath", Layout(Join({kGameThing, kPath}))},
        {"RandomSound", Layout(Join({kGameThing, kRandomSound}))},
        {"Mover", Layout(Join({kGameThing, kVObject, kMover}))},
        {"Actor", Layout(Join({kGameThing, kVObject, kMover, kActor}))},
        {"Spectre", Layout(Join({kGameThing, kVObject, kMover, kActor, kSpectre}))},
        {"Scenery", Layout(Join({kGameThing, kVObject, kScenery}))},
        {"Foliage", Layout(Join({kGameThing, kVObject, kScenery}))},
        {"MarkerRelic", Layout(Join({kGameThing, kVObject, kScenery, kRelic}))},
        {"AnimaCrystal", Layout(Join({kGameThing, kVObject, kScenery, kCrystal}))},
        {"Fountain", Layout(Join({kGameThing, kVObject, kScenery, kFountain}))},
        {"Creature", Layout(Join({kGameThing, kVObject, kMover, kActor, kCreature}))},
        {"Strider", Layout(Join({kGameThing, kVObject, kMover, kActor, kCreature}))},
        {"Floater", Layout(Join({kGameThing, kVObject, kMover, kActor, kCreature}))},
        {"Crawler", Layout(Join({kGameThing, kVObject, kMover, kActor, kCreature, kCrawler}))},
        {"Projectile", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"BuildingProj", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"Rune", Layout(Join({kGameThing, kVObject, kScenery, kRune}))},
        {"DyingThing", Layout(Join({kGameThing, kVObject, kDyingThing}))},
        {"ObjectLauncher", Layout(Join({kGameThing, kLauncher}))},
        {"RandomThing", Layout(Join({kGameThing, kRandomThing}))},
        {"Building", Layout(Join({kGameThing, kVObject, kScenery, kBuilding}))},
        {"HiveBld", Layout(Join({kGameThing, kVObject, kScenery, kBuilding}))},
        {"AnimaPlant", Layout(Join({kGameThing, kVObject, kScenery, kBuilding, kAnimaPlant}))},
        {"StorageBldg", Layout(Join({kGameThing, kVObject, kScenery, kBuilding, kStorage}))},
        {"Mine", Layout(Join({kGameThing, kVObject, kScenery, kBuilding, kMine}))},
        {"GunTower", Layout(Join({kGameThing, kVObject, kScenery, kBuilding, kGunTower}))},
        {"SpecialFx", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"Explosion1", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"AcidExplosion", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"EnergyBallExplosion", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"Lightning2Explosion", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"FountainSpray", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"AnimaBurst", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"Debris", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"BloodyBits", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"Gibs", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"Halo", Layout(Join({kGameThing, kVObject, kEffect}))},
        {"Zots", Layout(Join({kGameThing, kVObject, kEffect}))},
        // The shot kinds read as plain shots.
        {"Fireball", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"AcidBlob", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"PlasmaBall", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"EnergyBall", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"EnergySpiral", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"PlasmaSpiral", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"Missile", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"LaserBolt", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"Lightning", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"Lightning2", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"Vulcan", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"SuckRay", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
        {"EnergyBeam", Layout(Join({kGameThing, kVObject, kMover, kProjectile}))},
    };
    // Stays alive until the program ends, which is what lets FindClassLayout hand out pointers
    // into it.
    return layouts;
}

} // namespace

// Records the running total before adding a field's size, so mOffsets matches mFields index by
// index and mBytes ends as the record size. Fields of 4, 4 and 12 bytes give offsets 0, 4 and 8
// and a size of 20. No padding is added.
Layout::Layout(std::vector<Field> fields) : mFields(std::move(fields)) {
    for (const Field& field : mFields) {
        mOffsets.push_back(mBytes);
        mBytes += field.Bytes();
    }
}

// Compares with exact case, unlike the class lookup. Callers must test for -1 before using the
// result as an index, because GetOffset does not check its range.
int Layout::Find(const std::string& name) const {
    for (std::size_t i = 0; i < mFields.size(); ++i) {
        if (name == mFields[i].name)
            return int(i);
    }
    return -1;
}

// The sizes must add up to 396: the times, ambients and colours take the first 140 bytes, the
// clouds run to 200, the water to 332 and the sixteen music values to the end. The unused and
// reserved fields are listed too, since they hold their places and let their bytes survive a trip
// through the text.
const Layout& EnvironmentLayout() {
    static const Layout layout({
        Value("start", T::U32),
        Value("day_length", T::U32),
        Value("sunset", T::U32),
        Value("day_ambient", T::F32, 2),
        Value("unused1", T::Hex),
        Value("sunset_ambient", T::F32),
        Value("night_ambient", T::F32, 2),
        Value("unused2", T::Hex),
        Value("sunrise_ambient", T::F32),
        Value("light_day", T::I32, 3),
        Value("light_sunset", T::I32, 3),
        Value("light_night", T::I32, 3),
        Value("light_sunrise", T::I32, 3),
        Value("sky_day", T::I32, 3),
        Value("sky_sunset", T::I32, 3),
        Value("sky_night", T::I32, 3),
        Value("sky_sunrise", T::I32, 3),
        Text("cloud_texture"),
        Value("cloud_reserved", T::F32),
        Value("cloud_scale", T::F32),
        Value("cloud_offset", T::F32, 2),
        Value("cloud_height", T::F32),
        Value("cloud_speed", T::F32, 2),
        Text("water_materials", 32, 3),
        Value("wave_first", T::F32, 3),
        Value("wave_second", T::F32, 3),
        Value("water_settings", T::Hex, 3),
        Value("music", T::I32, 16),
    });
    return layout;
}

// 388 bytes: one number and twelve 32-byte names. The record's own name is not part of this layout
// and has to be handled apart from it.
const Layout& TextureRecordLayout() {
    static const Layout layout({Value("field", T::I32), Text("materials", 32, 12)});
    return layout;
}

// The pointer refers to the shared table, so the caller must not free it and may keep it. Several
// classes have equal layouts but separate entries, so comparing pointers tells classes apart, not
// formats.
const Layout* FindClassLayout(const std::string& className) {
    const auto& layouts = ClassLayouts();
    const auto found = layouts.find(className);
    return found == layouts.end() ? nullptr : &found->second;
}

// Follows the map's order, alphabetical without regard to case, and gives the spelling used in the
// table. Each call builds a new list.
std::vector<std::string> GetKnownClasses() {
    std::vector<std::string> names;
    for (const auto& [name, layout] : ClassLayouts())
        names.push_back(name);
    return names;
}

} // namespace kavtool

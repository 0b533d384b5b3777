/*
 * Turns the player list and the rules into positioned texts, without drawing anything.
 * LayOutGameRules works downwards from the title, so the length of the player list decides where
 * the rules begin. Labels come from the string service, and FormatWithName merges a label with a
 * player's name.
 */
#include "ui/GameRulesPanel.h"

#include "ui/InterfaceServices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kNoTimeLimit = 255;

// The pattern must take one int: "AnimaLevel%d" with 2 looks up "AnimaLevel2".
std::string Keyed(InterfaceServices& strings, const char* pattern, int32_t value) {
    char key[48];
    std::snprintf(key, sizeof key, pattern, int(value));
    return strings.GetString(key);
}

} // namespace

// The format is copied as plain text and never used as a printf format. "Host: %s" with "Red"
// gives "Host: Red", and "Host" gives "Host Red". A further percent sign after the "%s" also leads
// to plain appending. Null counts as empty, and the result is cut at 255 characters.
std::string FormatWithName(const char* format, const char* name) {
    format = format ? format : "";
    name = name ? name : "";
    char text[256];
    if (const char* at = std::strstr(format, "%s"); at && !std::strchr(at + 2, '%'))
        std::snprintf(text, sizeof text, "%.*s%s%s", int(at - format), format, name, at + 2);
    else
        std::snprintf(text, sizeof text, "%s %s", format, name);
    return text;
}

std::vector<PanelText> LayOutGameRules(const std::vector<RulesPlayer>& players, int32_t localPlayer,
                                       const GameRules& rules, bool inGame,
                                       InterfaceServices& strings) {
    std::vector<PanelText> out;
    const int32_t titleY = inGame ? 5 : 15;
    out.push_back({10, titleY, strings.GetString("PlayersConnected"), true});
    // In the game with two players the rows start at 44 and 80, the rules' heading lands at 116
    // and the first rule at 150.
    int32_t top = titleY + 39;
    for (const RulesPlayer& player : players) {
        std::string name = player.name;
        // Tested before the host, so a local player who is also the host gets the "YouLabel" text.
        if (player.number == localPlayer)
            name = FormatWithName(strings.GetString("YouLabel"), player.name.c_str());
        else if (player.number == 1)
            name = FormatWithName(strings.GetString("ServerLabel"), player.name.c_str());
        out.push_back({55, inGame ? top - 2 : top + 8, name, false, player.number, top});
        top += 36;
    }
    out.push_back({12, top, strings.GetString("GameRules"), true});

    std::string map = rules.mapName;
    std::replace(map.begin(), map.end(), '_', ' ');
    const bool noLimit = rules.timeLimit == kNoTimeLimit || rules.timeLimit == -1;
    std::vector<std::pair<const char*, std::string>> rows = {
        {"TimeLimit", noLimit ? strings.GetString("None") : std::to_string(rules.timeLimit)},
        {"VictoryConditions", Keyed(strings, "VictoryConditions%d", rules.victoryConditions)},
        {"GRMap", map},
    };
    if (!inGame) {
        rows.emplace_back("MaxPlayers", std::to_string(rules.maxPlayers));
        rows.emplace_back("AnimaLevel", Keyed(strings, "AnimaLevel%d", rules.animaLevel));
    }
    int32_t y = top + 34;
    for (const auto& [label, value] : rows) {
        out.push_back({12, y, strings.GetString(label), false});
        out.push_back({inGame ? 230 : 150, y, value, false});
        y += inGame ? 26 : 18;
    }
    return out;
}

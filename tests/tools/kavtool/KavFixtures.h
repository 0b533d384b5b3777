/*
 * Carries a scenario between its text form and kavtool's structure in both directions, so that a
 * test can start from text and compare what is written with it. ParseText reads a string, TextOf
 * writes one, and SmallScenario builds on ParseText and adds the texture map, whose bytes the text
 * does not carry: it only names the file.
 */
#pragma once
// A small scenario in its canonical text, for the kavtool tests: one texture record over a
// 4 x 4-cell terrain, templates of several classes and one layer.

#include "tools/kavtool/KavBinary.h"
#include "tools/kavtool/KavText.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

// The text starts right after the opening parenthesis, so it has no blank first line; a test
// comparing TextOf with it needs every character to match.
inline const char* const kSmallScenarioText = R"(scenario "Small"
script_start -1
victory 1

environment
  day_length 240
  sunset 96
  day_ambient 0.3 1
  sky_day 110 160 230
  cloud_texture "clouds"
  cloud_height 400
  water_materials "water" "" ""
  music 3 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1 -1
end

terrain "small.ter" 4 4
texture_map "small.tmap"

texture "grass"
  materials "g0.bmp" "g1.bmp" "g2.bmp" "g3.bmp" "t1.bmp" "t2.bmp" "t3.bmp" "t4.bmp" "t5.bmp" "t6.bmp" "t7.bmp" "t8.bmp"
end

template "Rock" Scenery
  script -1
  collision 0xa
  radius 40
  rsrc_type 3
  rsrc_name "rock"
  scale 1 1 1
  hit_points 400
  total_hit_points 400
  num_rsrc 3
  follow_terrain 1
  lod_distance 800 1600 3200
  resistance 10 20 30 40 50 60 70 80 90 100 -25
  gibs 1
  event_sound "crash$50$900"
end

template "Spectre" Spectre
  script -1
  max_speed 600
  slope_limit 45.5
  turn_rate 1.5
  pitch_speed 60
  followed_id 7
  vector_a 0 0 1
end

template "Path" KeyPath
  points 10 20 30 40 -1 0 0 0 0 0
  path_value 9
end

layer "Main"

instance "Rock"
  id 1
  position 30 12.5 0
  heading 0.785
end

instance "Rock" Foliage
  id 2
  player 2
  position 40 50 0
end

instance "Path"
  id 3
  position 5 6 0
end

layer "Empty"
)";

// A failed parse is recorded as a test failure but does not stop the test: the caller still gets
// whatever scenario was filled in.
inline kavtool::Scenario ParseText(const std::string& text) {
    std::istringstream in(text);
    kavtool::Scenario scenario;
    std::string error;
    EXPECT_TRUE(kavtool::ParseScenarioText(in, scenario, error)) << error;
    return scenario;
}

inline std::string TextOf(const kavtool::Scenario& scenario) {
    std::ostringstream out;
    kavtool::WriteScenarioText(out, scenario);
    return out.str();
}

// The small scenario with its 4-byte texture map.
inline kavtool::Scenario SmallScenario() {
    kavtool::Scenario scenario = ParseText(kSmallScenarioText);
    scenario.textureMap = {1, 0, 1, 1};
    return scenario;
}

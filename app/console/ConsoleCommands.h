#pragma once
// The console command handlers, one family to a source file. Each reads its arguments with
// NextConsoleWord and returns false when it is refused or fails.

namespace console {

// The table's entry for a command a library hands in (foundation/ConsoleCommand.h): false
// while it has not.
bool HandedIn();

// Camera and view.
bool DumpScreen();
bool Teleport();
bool FPS();
bool Scale();
bool CameraYaw();
bool CameraPitch();
bool CameraPitchMax();
bool CameraPitchMin();
bool CameraMove();
bool CameraHeightMin();
bool CameraHeightMax();
bool CameraStrafe();
bool CameraRise();
bool CameraMode();
bool FlipPitch();
bool MRot();
bool MPit();
bool NearClip();
bool FarClip();
bool Follow();
bool FollowRate();
bool CameraRadius();
bool FOV();
bool Aspect();
bool Postal();
bool Pause();
bool GI();
bool ThereYaGo();
bool SaveCam();
bool LoadCam();
bool GetCam();

// Terrain, rendering and detail.
bool Wire();
bool Fog();
bool CCM();
bool HorCul();
bool BackCul();
bool NoObj();
bool Fow();
bool PickRay();
bool FogMin();
bool FogMax();
bool DumpCull();
bool ListTextures();
bool TextureMemory();
bool LOS();
bool LineSet();
bool Impasse();
bool Omberlin();
bool PathTest();
bool Normal();
bool Transition();
bool Water();
bool ZBuffer();
bool PlaceTest();
bool Clouds();
bool TopDown();
bool Detail();
bool ResetDetail();
bool TerrainLOD();
bool ModelLOD();
bool SFXLOD();
bool TerrainShadows();
bool ModelShadows();
bool Normals();
bool MipMap();
bool Gamma();
bool Waves();
bool ForceHi();

// Game objects, players and diagnostics.
bool DumpObjects();
bool Spawn();
bool Kill();
bool FindObjects();
bool CollBox();
bool PlayAnimation();
bool Fatboy();
bool Boom();
bool WhatIsThat();
bool ChangeOwnership();
bool SetAlliance();
bool SuckerCount();
bool BioPower();
bool DumpStats();
bool SaveCampaign();
bool ArmorOfGod();
bool DoSpecial();
bool ScrewYouGuys();
bool BadPlant();
bool MoreSplurt();
bool Spooky();
bool Pemmick();
bool Sound();
bool Name();
bool DRDist();
bool DRTurn();
bool DRLevel();

} // namespace console

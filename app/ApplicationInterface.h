#pragma once
// What the game interface and the in-game keys use of the application.

class GameIntfHost;

GameIntfHost& GetApplicationInterfaceHost();

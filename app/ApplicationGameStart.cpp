// Starting and joining games. The loading screen and the network join come with the front end
// and the game server; until then a join cannot succeed and says so.

#include "app/Application.h"
#include "app/StringTable.h"
#include "standins/ScreenManagerStandin.h"

void Application::ShowLoadingScreen(int32_t nextScreen) {
    mNextScreen = nextScreen;
    if (mScreens)
        mScreens->SetScreen(ScreenManager::kLoading);
}

void Application::JoinGameByAddress(const String&) {
    mLastError = GetString("ERR_TCPIPJoinGame");
    if (mScreens)
        mScreens->SetScreen(ScreenManager::kMessage);
}

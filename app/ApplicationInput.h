#pragma once
// What the input handler reads of the application: the current screen, a menu page being
// typed into, the mouse speed and key map of the settings, and the main window's pointer.

class InputHost;

InputHost& GetApplicationInputHost();

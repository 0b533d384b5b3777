#pragma once
// Stand-in for the front end's menu page until the menus land: an empty page.

class MenuPage {
public:
    virtual ~MenuPage() = default;
};

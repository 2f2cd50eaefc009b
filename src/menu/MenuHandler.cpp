#include "menu/MenuHandler.h"

#include "state/GameStatics.h"

MenuHandler* MenuHandler::Instance = GameStatic(&Instance, "MenuHandler::Instance", nullptr);
std::string MenuHandler::status = GameStatic(&status, "MenuHandler::status", "Easy");

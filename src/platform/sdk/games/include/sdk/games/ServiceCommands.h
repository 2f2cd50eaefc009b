#pragma once
// The automation driver's words for the social network and game-services stand-ins.
//
//   services accept | decline     presses a button of the open consent dialog
//   services close                closes the open leaderboard or achievements screen
//   services dialog ask|accept|decline
//                                 what later consent dialogs do (show, or answer at once)
//
// Each fails, saying why, when there is nothing to press. The `games` dump section: `active`,
// `signedIn`, `account` (`player`, `agreed`, `store`, `movedAside`), `dialog` (`open`, `title`,
// `mode`), `screen` (null, "leaderboard" or "achievements"), `leaderboard` (`board`, `entries`
// best first with `player` and `score`), `achievements` (`id`, `title`, `percent`,
// `unlocked`), `pending` (requests not answered yet) and `answerSeconds`.
namespace eng::sdk {

void RegisterServiceCommands();

}  // namespace eng::sdk

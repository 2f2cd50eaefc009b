#pragma once
// The automation driver's words for the simulated ad networks.
//
//   ad close | finish | skip | tap
//
// presses a button of the ad page that is up, as the player would, at the next frame's start
// (the script goes on after that frame): `close` the close button (a page ad; a video that has
// ended, or one its network lets close early), `finish` plays a video to its end and closes it
// (watched), `skip` closes a video before its end (not watched), `tap` presses the ad itself.
// Each fails, saying why, when there is no page or the page cannot do it.
//
// The `ads` dump section: `settings` (`sources`, `ignored`), `page` (null, or `network`,
// `format`, `placement`, `seconds` since it went up, `length`, `ended`, `closableEarly`,
// `countdown`), and `networks` by name: `started`, `pageLoaded`, `videoLoaded`, `loading`,
// `showing`, the counts `loads`, `fills`, `failures`, `shows`, `refused`, `closes`,
// `earlyCloses`, `completions`, `taps`, and `settings` (the values in force).
namespace eng::sdk {

void RegisterAdCommands();

}  // namespace eng::sdk

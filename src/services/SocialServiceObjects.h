#pragma once
// Where the social network and the game services come from: the start-up scene's long-lived
// objects "FacebookHandler" and "PlayServicesHandler", and AdManager's links to them.
class AdManager;

// Creates both objects (kept across scene loads) and points `ads`' game-services links at
// PlayServicesHandler; each link does nothing while no PlayServicesHandler exists. Call it in the
// start-up scene's build batch, or before the first frame.
void CreateSocialServiceObjects(AdManager& ads);

#pragma once
// The long-lived analytics, crash-report and reminder objects of the start-up scene, with
// AdManager's links to them. Call inside the start-up scene's build batch.
#include <string>
#include <vector>

class AdManager;

// The reminder series' texts, in sending order (Notifynow::Allnotificaiontexts).
const std::vector<std::string>& ReminderTexts();

void CreateServiceObjects(AdManager& ads);

// The dump sections "analytics", "notifications" and "crash", and the `crash` command.
void RegisterServiceDumps();

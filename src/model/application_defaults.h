// What a launch takes from the user defaults, and what a termination leaves there for the next one.
// Main thread only.
#pragma once

#include <QString>

namespace zerb {

// Gives each setting that is absent its default.
void initializeDefaults();

// Arms the information page when this version has not run here before.
void checkVersion();

// Makes the last session's computer the current host again, if the user wants that and the program
// ended in that session a moment ago. It starts nothing.
void takeUpLastSession();

// `agentView` is the view that the agent last reported for a session still open, or 0.
void storeTerminationState(int agentView, const QString& searchBarText);

}  // namespace zerb

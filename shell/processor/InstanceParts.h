#pragma once

// Fills the process's InstanceParts (extension/instance/InstanceParts.h) with
// the theme editor, the graph editing calls and the processor registry.
// Called before an Extension is made; calling it again changes nothing.
void provideInstanceParts();

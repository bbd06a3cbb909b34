#pragma once
// Symbols of featurestore that other deliverables use.

#define mExpFeatureStore __attribute__((visibility("default")))

#pragma once
// The analytics service's own enumerations, as the game uses them. Their names are also the text
// written into event lines and into design event ids ("Level7:Complete").
#include <string>

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlowType { Source, Sink };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AdType { RewardedVideo, Interstitial, Banner };
enum class AdError { None, NoFill };

const char* ToString(ProgressionStatus s);
const char* ToString(ResourceFlowType f);
const char* ToString(AdAction a);
const char* ToString(AdType t);
const char* ToString(AdError e);

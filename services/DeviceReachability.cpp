/*
 * Keeps reachability in one process-wide variable, which reports a local network until Set changes
 * it.
 */
#include "services/DeviceReachability.h"

namespace services {
namespace {
NetworkReachability g_reach = NetworkReachability::ReachableViaLocalAreaNetwork;
}
NetworkReachability DeviceReachability::Get() { return g_reach; }
void DeviceReachability::Set(NetworkReachability r) { g_reach = r; }
}  // namespace services

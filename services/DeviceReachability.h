#pragma once
// The device's internet reachability, as the ad code asks for it. --offline makes it report none.
namespace services {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

struct DeviceReachability {
  static NetworkReachability Get();
  static void Set(NetworkReachability r);
  static bool Reachable() { return Get() != NetworkReachability::NotReachable; }
};

}  // namespace services

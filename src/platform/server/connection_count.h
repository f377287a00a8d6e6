#pragma once
// Open connections, in all and per peer address, against their caps.
#include <mutex>
#include <string>
#include <unordered_map>

namespace dg {

class ConnectionCount {
  public:
    // Counts one more from `address` unless a cap is reached; an address
    // that is not `capped` (a trusted proxy's) counts only in the total.
    bool TryOpen(const std::string& address, bool capped, int total, int perAddress);
    void Close(const std::string& address, bool capped);
    int Total();

  private:
    std::mutex _mutex;
    int _total = 0;
    std::unordered_map<std::string, int> _perAddress;
};

}  // namespace dg

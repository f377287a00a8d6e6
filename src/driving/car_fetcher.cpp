#include "driving/car_fetcher.h"

#include "driving/car.h"
#include "platform/scene.h"
#include "services/fetcher.h"

namespace dg::driving {

Car* CarFetcher::Get() {
    static Fetcher<Car> shared;
    Car* car = shared.Get();
    // A car left over from another scene is not this scene's car.
    if (car && &car->scene() != Scene::Current()) {
        shared = Fetcher<Car>();
        car = shared.Get();
    }
    return car;
}

}  // namespace dg::driving

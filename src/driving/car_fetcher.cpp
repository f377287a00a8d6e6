#include "driving/car_fetcher.h"

#include "driving/car.h"
#include "platform/scene.h"
#include "services/fetcher.h"

namespace dg::driving {

Car* CarFetcher::Get() {
    // One cache per scene: a car of another world is never this one's.
    Scene* scene = Scene::Current();
    return scene ? scene->Local<Fetcher<Car>>().Get() : nullptr;
}

}  // namespace dg::driving

#pragma once
#include <memory>

#include "course/background_model.h"
#include "platform/behaviour.h"

namespace dg {

class BackgroundMesh;
struct BackgroundPalette;

// The sea picture behind a course or a menu: water, islands, clouds and a
// faint veil, all a function of the BackgroundModel.
class CourseBackground : public Behaviour {
  public:
    static constexpr float PARALLAX = 0.75f;

    CourseBackground();
    ~CourseBackground() override;

    // Builds the whole picture under this node. The global random source
    // is reseeded from the model first, so the draw order below is binding.
    void Generate(const BackgroundModel& model);
    // Parallax step: the camera calls it after it moved in its late tick.
    void LateUpdate();

    // The seed that a model gives the random source.
    static uint32_t Seed(const BackgroundModel& model);
    // The palette a model uses: its index clamped to the table.
    static const BackgroundPalette& PaletteFor(const BackgroundModel& model);
    // The minimum distance between clouds for a density, in world units.
    static float CloudSpacing(float cloudDensity);

    const BackgroundMesh* islands() const { return _mesh.get(); }
    Node* veil() const { return _veil; }

  private:
    std::unique_ptr<BackgroundMesh> _mesh;
    Node* _veil = nullptr;
};

}  // namespace dg

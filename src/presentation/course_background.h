#pragma once
#include <memory>
#include <vector>

#include "course/background_model.h"
#include "platform/behaviour.h"
#include "platform/math.h"

namespace dg {

class BackgroundMesh;
class Random;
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
    // Carries islands and clouds sideways past the field, a band of the
    // field's width at a time, until a view `halfWidth` units either side of
    // the middle shows no bare sea at its sides. Only ever grows; the
    // field itself stays as Generate drew it.
    void Widen(float halfWidth);
    int bands() const { return _bands; }  // per side

    // The seed that a model gives the random source.
    static uint32_t Seed(const BackgroundModel& model);
    // The palette a model uses: its index clamped to the table.
    static const BackgroundPalette& PaletteFor(const BackgroundModel& model);
    // The minimum distance between clouds for a density, in world units.
    static float CloudSpacing(float cloudDensity);

    const BackgroundMesh* islands() const { return _mesh.get(); }
    Node* veil() const { return _veil; }

  private:
    // The clouds of one band of the field's size from `origin` (its corner).
    void PlaceClouds(Random& random, Vec2 origin);

    BackgroundModel _model;
    int _bands = 0;
    std::vector<Vec2> _cloudSpots;  // where each cloud started
    std::unique_ptr<BackgroundMesh> _mesh;
    Node* _veil = nullptr;
};

}  // namespace dg

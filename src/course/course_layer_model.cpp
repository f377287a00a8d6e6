/*
 * Reads a layer's width and height from its grid on first use, keeps them, and checks kept sizes
 * against the grid; zero means not read.
 */
#include "course/course_layer_model.h"

namespace dg {

int CourseLayerModel::Width() const {
    if (_width == 0 && ids) _width = ids->Width();
    return _width;
}

int CourseLayerModel::Height() const {
    if (_height == 0 && ids) _height = ids->Height();
    return _height;
}

bool CourseLayerModel::CacheMatchesGrid() const {
    int gridWidth = ids ? ids->Width() : 0;
    int gridHeight = ids ? ids->Height() : 0;
    return (_width == 0 || _width == gridWidth) && (_height == 0 || _height == gridHeight);
}

}  // namespace dg

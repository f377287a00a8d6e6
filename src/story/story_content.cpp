/*
 * Hands the shared assets the templates that the story's own interface classes build: map, puzzle
 * piece and ending.
 */
#include "story/story_content.h"

#include "services/assets.h"
#include "story/course_select_ui.h"
#include "story/ending_cinematic_screen.h"
#include "story/puzzle_piece.h"

namespace dg {

void RegisterStoryTemplates(Assets& assets) {
    assets.courseSelectUI = CourseSelectUI::Template_();
    assets.puzzlePiece = PuzzlePiece::Template_();
    assets.endingUI = EndingUI::Template_();
}

}  // namespace dg

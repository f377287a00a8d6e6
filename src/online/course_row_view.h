#pragma once
#include <functional>
#include <memory>
#include <string>

#include "online/models.h"
#include "platform/behaviour.h"
#include "platform/template.h"
#include "services/lock.h"

namespace dg {

class Graphic;
class Image;
class Label;
class Node;
class PressButton;
class RectTransform;
class ReportButton;
class ValueAnimator;
class CourseRowView;

// What a row asks its delegate.
class ICourseRowViewDelegate {
  public:
    virtual ~ICourseRowViewDelegate() = default;
    virtual void Setup(CourseRowView* view) = 0;
    virtual std::string GetName() = 0;
    virtual std::string GetUsername() = 0;
    virtual bool IsCompleted() = 0;
    virtual double GetClearRatio() = 0;
    virtual int GetRunCount() = 0;
    virtual int GetLikeCount() = 0;
    virtual int GetDislikeCount() = 0;
    virtual bool CurrentLikes() = 0;
    virtual bool CurrentDislikes() = 0;
    virtual bool CurrentReported() = 0;
    virtual void HandleReportClick() = 0;
    virtual void HandleDeleteClick() = 0;
    virtual void HandlePlayClick() = 0;
    virtual void HandleEditClick() = 0;
    virtual bool EnableEdit() = 0;
    virtual bool EnableReport() = 0;
    virtual bool EnableDelete() = 0;
    // The author's winning run checked out on the server.
    virtual bool IsVerified() { return false; }
    // The course's leaderboard.
    virtual void HandleBoardClick() {}
    virtual bool EnableBoard() { return false; }
};

// While a list screen is current its token is alive; flows that outlive
// the screen look at it before they change screens or touch rows.
using ScreenAlive = std::weak_ptr<const int>;

class BaseCourseRowViewDelegate : public ICourseRowViewDelegate,
                                  public std::enable_shared_from_this<BaseCourseRowViewDelegate> {
  public:
    BaseCourseRowViewDelegate(CourseSummaryModel s, std::shared_ptr<Lock> lock, ScreenAlive alive)
        : summary(std::move(s)), _lock(std::move(lock)), _alive(std::move(alive)) {}

    CourseSummaryModel summary;
    CourseRowView* view = nullptr;

    void Setup(CourseRowView* v) override { view = v; }
    std::string GetName() override { return summary.course.name; }
    std::string GetUsername() override { return summary.owner.username; }
    bool IsCompleted() override { return summary.run.cleared; }
    double GetClearRatio() override;
    int GetRunCount() override { return summary.runCount; }
    int GetLikeCount() override { return summary.likeCount; }
    int GetDislikeCount() override { return summary.dislikeCount; }
    bool CurrentLikes() override { return summary.run.like; }
    bool CurrentDislikes() override { return summary.run.dislike; }
    bool CurrentReported() override { return summary.run.report; }
    bool IsVerified() override { return summary.verified; }
    // Flips the report flag at once; one send per row is in flight, and
    // when it ends with the flag changed again the latest state goes next.
    void HandleReportClick() override;
    void HandleDeleteClick() override {}
    void HandlePlayClick() override {}
    void HandleEditClick() override {}
    bool EnableEdit() override { return false; }
    bool EnableReport() override { return false; }
    bool EnableDelete() override { return false; }

    bool reportSending() const { return _sending; }

  protected:
    std::shared_ptr<Lock> _lock;
    ScreenAlive _alive;
    bool _sending = false;
};

// The online play flow for a course known by its id (a row's, or a typed
// share code's): fetch it behind the cover, then play it.
void OpenOnlineCourse(const std::shared_ptr<Lock>& lock, const ScreenAlive& alive, int courseId);

class OnlineCourseRowViewDelegate : public BaseCourseRowViewDelegate {
  public:
    using BaseCourseRowViewDelegate::BaseCourseRowViewDelegate;
    void HandlePlayClick() override;
    bool EnableReport() override { return true; }
    // Set by the list that can show a board; the row's button shows with it.
    std::function<void(OnlineCourseRowViewDelegate&)> openBoard;
    void HandleBoardClick() override {
        if (openBoard) openBoard(*this);
    }
    bool EnableBoard() override { return static_cast<bool>(openBoard); }
};

class PersonalCourseRowViewDelegate : public BaseCourseRowViewDelegate {
  public:
    using BaseCourseRowViewDelegate::BaseCourseRowViewDelegate;
    void HandlePlayClick() override;
    void HandleEditClick() override;
    void HandleDeleteClick() override;
    bool EnableEdit() override { return true; }
    bool EnableDelete() override { return true; }
};

// One course of a list.
class CourseRowView : public Behaviour {
  public:
    static constexpr float HEIGHT = 230;
    static constexpr float SHOW_DURATION = 0.3f;

    RectTransform* roundRect = nullptr;
    Label* nameText = nullptr;
    Label* usernameText = nullptr;
    Label* clearRateText = nullptr;
    Label* runText = nullptr;
    Label* likeText = nullptr;
    Label* dislikeText = nullptr;
    Graphic* likeGraphic = nullptr;
    Graphic* dislikeGraphic = nullptr;
    Node* completeTick = nullptr;
    Node* verifiedMark = nullptr;
    Label* codeText = nullptr;  // the course's share code
    PressButton* editButton = nullptr;
    PressButton* playButton = nullptr;
    ReportButton* reportButton = nullptr;
    PressButton* deleteButton = nullptr;
    PressButton* boardButton = nullptr;

    CourseRowView() { _hooks = kFrameHook; }

    static Template Template_();
    // "< 1", or the rounded percentage, then "% clear rate"; a ratio over 1
    // (a server counting more clears than runs) shows 100.
    static std::string ClearRateText(double ratio);

    void Setup(std::shared_ptr<ICourseRowViewDelegate> delegate);
    void Show(bool animated);
    void Hide(bool animated);
    bool dead() const { return _dead; }
    ICourseRowViewDelegate* delegate() const { return _delegate.get(); }
    const std::shared_ptr<ICourseRowViewDelegate>& sharedDelegate() const { return _delegate; }

    void OnFrame() override;

  private:
    std::shared_ptr<ICourseRowViewDelegate> _delegate;
    ValueAnimator* _sizeAnimator = nullptr;
    bool _dead = false;
};

}  // namespace dg

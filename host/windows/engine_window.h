// The top-level window that hosts the user-interface engine's view.
#ifndef QUIBORA_HOST_ENGINE_WINDOW_H
#define QUIBORA_HOST_ENGINE_WINDOW_H

#include "project_description.h"
#include "quibora_embed.h"
#include "win32_window.h"

#include <memory>

namespace qb {

// The engine and its view, created together and destroyed together.
class ViewController {
public:
    // Creates the engine from project and a view of width × height physical pixels. Check
    // valid() afterwards: the engine may refuse either.
    ViewController(const QbEmbedApi& api, const ProjectDescription& project, int width, int height);
    ~ViewController();

    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    bool valid() const { return view_ != nullptr; }
    QbEngine* engine() const { return engine_; }
    QbViewController* view() const { return view_; }
    HWND nativeWindow() const;

private:
    const QbEmbedApi& api_;
    QbEngine* engine_ = nullptr;
    QbViewController* view_ = nullptr;
};

class EngineWindow : public Win32Window {
public:
    EngineWindow(const QbEmbedApi& api, const ProjectDescription& project);
    ~EngineWindow() override;

protected:
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wparam,
                          LPARAM lparam) noexcept override;
    bool OnCreated() override;
    void OnDestroyed() override;

private:
    const QbEmbedApi& api_;
    ProjectDescription project_;
    std::unique_ptr<ViewController> controller_;
};

} // namespace qb

#endif // QUIBORA_HOST_ENGINE_WINDOW_H

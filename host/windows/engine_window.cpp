#include "engine_window.h"

#include "plugin_registrant.h"

namespace qb {

ViewController::ViewController(const QbEmbedApi& api, const ProjectDescription& project, int width,
                               int height)
    : api_(api) {
    std::vector<const char*> argv;
    const QbProjectDescription description = project.Describe(argv);
    engine_ = api_.engine_create(&description);
    if (engine_ == nullptr)
        return;
    view_ = api_.view_controller_create(engine_, width, height);
    if (view_ == nullptr) {
        api_.engine_destroy(engine_);
        engine_ = nullptr;
    }
}

ViewController::~ViewController() {
    // The view controller takes its engine down with it.
    if (view_ != nullptr)
        api_.view_controller_destroy(view_);
}

HWND ViewController::nativeWindow() const {
    return reinterpret_cast<HWND>(api_.view_get_native_window(view_));
}

EngineWindow::EngineWindow(const QbEmbedApi& api, const ProjectDescription& project)
    : Win32Window(api.get_dpi_for_monitor), api_(api), project_(project) {}

EngineWindow::~EngineWindow() {
    controller_.reset();
}

bool EngineWindow::OnCreated() {
    if (!Win32Window::OnCreated())
        return false;

    const RECT frame = ClientArea();
    auto controller = std::make_unique<ViewController>(api_, project_, frame.right - frame.left,
                                                       frame.bottom - frame.top);
    if (!controller->valid())
        return false;
    controller_ = std::move(controller);

    RegisterPlugins(api_, controller_->engine());
    EmbedChild(controller_->nativeWindow());

    api_.engine_set_next_frame_callback(
        controller_->engine(), [](void* self) { static_cast<EngineWindow*>(self)->Show(); }, this);
    // The first frame comes now, even if the application takes its time to draw one.
    api_.view_force_redraw(controller_->view());
    return true;
}

void EngineWindow::OnDestroyed() {
    controller_.reset();
    Win32Window::OnDestroyed();
}

LRESULT EngineWindow::HandleMessage(HWND window, UINT message, WPARAM wparam,
                                    LPARAM lparam) noexcept {
    // The engine and its plug-ins see every top-level message first.
    if (controller_) {
        intptr_t result = 0;
        if (api_.view_handle_top_level_message(controller_->view(),
                                               reinterpret_cast<uintptr_t>(window), message, wparam,
                                               lparam, &result))
            return result;
    }

    switch (message) {
    case WM_FONTCHANGE:
        if (controller_)
            api_.engine_reload_system_fonts(controller_->engine());
        break;
    }

    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

} // namespace qb

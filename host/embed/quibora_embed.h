/*
 * The C embedding interface between the host program and the application module.
 *
 * The module (data/app.so) exports one function, qb_embed_api, that hands out a table of
 * function pointers. Nothing that one side allocates is freed by the other: engines and view
 * controllers are destroyed through the table, texts are borrowed for the duration of a call.
 * Every text is UTF-8.
 */
#ifndef QUIBORA_EMBED_H
#define QUIBORA_EMBED_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32)
#define QB_EMBED_EXPORT __declspec(dllexport)
#else
#define QB_EMBED_EXPORT __attribute__((visibility("default")))
#endif

/* Bumped whenever the table below changes shape. */
#define QB_EMBED_API_VERSION 1u

/* The name of the exported entry point, for dlsym/GetProcAddress. */
#define QB_EMBED_ENTRY_POINT "qb_embed_api"

/* Plug-in names, in the order in which the host registers them. */
#define QB_PLUGIN_AUDIO "audio"
#define QB_PLUGIN_DISPLAY_ENUMERATOR "display_enumerator"
#define QB_PLUGIN_URL_OPENER "url_opener"
#define QB_PLUGIN_WINDOW_MANAGER "window_manager"

typedef struct QbEngine QbEngine;
typedef struct QbViewController QbViewController;
typedef struct QbPluginRegistrar QbPluginRegistrar;

/* What the host tells the engine about the program. Paths are relative to the program's folder
 * unless absolute. */
typedef struct QbProjectDescription {
    uint32_t struct_size;       /* sizeof(QbProjectDescription) */
    const char* assets_path;    /* the asset folder inside "data" */
    const char* data_file_path; /* "data" + "/icudtl.dat": reserved for engines that need one */
    const char* module_path;    /* "data" + "/app.so" */
    const char* program_dir;    /* absolute folder of the host program */
    int argc;                   /* entry-point arguments, after the program name */
    const char* const* argv;    /* UTF-8; an argument that could not be converted is "" */
} QbProjectDescription;

typedef void (*QbFrameCallback)(void* user_data);

typedef struct QbEmbedApi {
    uint32_t version;     /* QB_EMBED_API_VERSION */
    uint32_t struct_size; /* sizeof(QbEmbedApi) */

    /* Creates the engine from the project description; NULL on failure. */
    QbEngine* (*engine_create)(const QbProjectDescription* project);
    /* Creates a view controller of the given size in physical pixels; NULL on failure. */
    QbViewController* (*view_controller_create)(QbEngine* engine, int width, int height);
    /* The view's native window: an HWND on Windows, the X11 window id elsewhere (0 if none). */
    uintptr_t (*view_get_native_window)(QbViewController* controller);
    /* A registrar for the named plug-in, owned by the engine; NULL if the name is unknown. */
    QbPluginRegistrar* (*engine_get_registrar)(QbEngine* engine, const char* plugin_name);
    /* Registers the plug-in that the registrar was made for. */
    void (*plugin_register)(QbPluginRegistrar* registrar);
    /* Calls the callback once, on the host's thread, after the next frame has been drawn. */
    void (*engine_set_next_frame_callback)(QbEngine* engine, QbFrameCallback callback,
                                           void* user_data);
    /* Produces a frame even before the application draws one. */
    void (*view_force_redraw)(QbViewController* controller);
    /* Offers a top-level window message; returns true and sets *result when it was handled. */
    bool (*view_handle_top_level_message)(QbViewController* controller, uintptr_t window,
                                          uint32_t message, uintptr_t wparam, intptr_t lparam,
                                          intptr_t* result);
    /* Reloads the system fonts after a font change. */
    void (*engine_reload_system_fonts)(QbEngine* engine);
    /* Dots per inch of a monitor (an HMONITOR on Windows; 0 means the primary one). */
    uint32_t (*get_dpi_for_monitor)(uintptr_t monitor);
    /* Re-synchronises the engine's standard output streams after the host attached a console. */
    void (*resync_output_streams)(void);
    /* Runs the engine's own event loop until the view is closed (hosts without a message loop
     * of their own); returns the exit code. */
    int (*engine_run)(QbEngine* engine);
    /* Destroys the view controller, which also shuts its engine down. */
    void (*view_controller_destroy)(QbViewController* controller);
    /* Destroys an engine that has no view controller (creation failed half-way). */
    void (*engine_destroy)(QbEngine* engine);
} QbEmbedApi;

/* The module's one export. Returns NULL when it cannot serve the requested version. */
typedef const QbEmbedApi* (*QbEmbedApiFunction)(uint32_t version);
QB_EMBED_EXPORT const QbEmbedApi* qb_embed_api(uint32_t version);

#ifdef __cplusplus
}
#endif

#endif /* QUIBORA_EMBED_H */

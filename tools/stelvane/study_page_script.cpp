#include "tools/stelvane/study_page_script.h"

#include "tools/stelvane/embedded_file.h"

// the page's style and scripts, each a file of web/ assembled in at build time
SV_EMBED_FILE(studyPageStyle, SV_WEB_DIR "/study_page.css")
SV_EMBED_FILE(studyPageErrorWatch, SV_WEB_DIR "/error_watch.js")
SV_EMBED_FILE(studyPageScript, SV_WEB_DIR "/study_page.js")
SV_EMBED_FILE(specimenViewScript, SV_WEB_DIR "/across_view.js")

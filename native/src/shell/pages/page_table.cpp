#include "shell/pages/page_table.h"

#include "shell/core/incbin.h"

// The Brotli streams made at build time from src/ (the LQ_PAGE_* macros name the files).
LQ_INCBIN(lq_page_index_html, LQ_PAGE_INDEX_HTML_BR)
LQ_INCBIN(lq_page_styles_css, LQ_PAGE_STYLES_CSS_BR)
LQ_INCBIN(lq_page_main_js, LQ_PAGE_MAIN_JS_BR)

namespace lq::shell {

EmbeddedPages embedded_page_table() {
    return EmbeddedPages({
        {"/index.html", {lq_page_index_html, lq_page_index_html_end}},
        {"/css/styles.css", {lq_page_styles_css, lq_page_styles_css_end}},
        {"/js/main.js", {lq_page_main_js, lq_page_main_js_end}},
    });
}

}  // namespace lq::shell

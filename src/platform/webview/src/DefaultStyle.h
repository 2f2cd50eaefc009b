/*
 * Gives plain HTML its usual look through one CSS string: block and table roles, heading sizes,
 * margins, list indents and link colour. HtmlPage's container passes it to its litehtml context as
 * the master style sheet when it is constructed, so the rules of a page are applied on top of it.
 */
#pragma once
// The view's own default style sheet: what every page starts from before its own CSS.
namespace eng::webview {

// Lengths in em follow the element's own font size: an h1 under the 16px root is 32px high, and
// its 0.67em margin then comes to about 21px. An element without a display rule here, such as
// span, stays inline.
inline constexpr const char* kDefaultStyle = R"css(
html, body, div, p, h1, h2, h3, h4, h5, h6, ul, ol, dl, dt, dd, blockquote, pre, form, fieldset,
header, footer, section, article, nav, main, aside, figure, figcaption, center, address, hr
  { display: block; }
head, style, script, title, meta, link, base, noscript, template { display: none; }
html { color: black; font-size: 16px; }
body { margin: 8px; line-height: 1.2; }
h1 { font-size: 2em; margin: 0.67em 0; font-weight: bold; }
h2 { font-size: 1.5em; margin: 0.75em 0; font-weight: bold; }
h3 { font-size: 1.17em; margin: 0.83em 0; font-weight: bold; }
h4, h5, h6 { margin: 1em 0; font-weight: bold; }
p, blockquote, ul, ol, dl, pre, figure { margin: 1em 0; }
blockquote, figure { margin-left: 40px; margin-right: 40px; }
ul, ol { padding-left: 40px; }
ul { list-style-type: disc; }
ol { list-style-type: decimal; }
li { display: list-item; }
dd { margin-left: 40px; }
b, strong, th { font-weight: bold; }
i, em, cite, var, address { font-style: italic; }
u, ins { text-decoration: underline; }
s, strike, del { text-decoration: line-through; }
small { font-size: 0.83em; }
big { font-size: 1.17em; }
pre { white-space: pre; }
center { text-align: center; }
hr { border: 1px inset gray; margin: 0.5em auto; }
a { color: #0645ad; text-decoration: underline; cursor: pointer; }
img { display: inline-block; }
table { display: table; border-collapse: separate; border-spacing: 2px; }
thead { display: table-header-group; }
tbody { display: table-row-group; }
tfoot { display: table-footer-group; }
tr { display: table-row; }
td, th { display: table-cell; padding: 1px; vertical-align: inherit; }
br { display: block; }
)css";

}  // namespace eng::webview

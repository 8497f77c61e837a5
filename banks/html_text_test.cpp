/*
 * Runs small HTML texts through PlainFromHtml and compares the outcome: one table holds texts that
 * must give lines and no problem, the other texts that must be refused with an exact message. Both
 * loops trace the HTML, so a failure shows which case it belongs to.
 */
#include "banks/html_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellicor {
namespace {

TEST(HtmlTextTest, TextIsLaidOutAsABrowserShowsIt) {
  struct Case {
    const char* html;
    std::vector<std::string> lines;
  };
  // Entities are decoded after the tags are found, so an escaped tag stays visible text. The five
  // breaks around One and Two first give "", One, "", Two, "", and then only the outer empty lines
  // are trimmed. Only ASCII blanks collapse, so the no-break space after the accented word stays
  // and keeps the space before it.
  const Case kCases[] = {
      // A paragraph around the whole question gives the question alone.
      {"<p>What is the capital of France?</p>", {"What is the capital of France?"}},
      {"<p dir=\"ltr\" style=\"text-align: left;\">Hot?<br></p>", {"Hot?"}},
      {"<p>One</p>\n<p>Two</p>", {"One", "Two"}},
      {"<div><p>One</p></div><div>Two</div>", {"One", "Two"}},
      {"One<br>Two<br/>Three<BR />Four", {"One", "Two", "Three", "Four"}},
      // Two breaks leave an empty line between, none at the start or the end.
      {"<br>One<br><br>Two<br><br>", {"One", "", "Two"}},
      {"<ul><li>red</li><li>green</li></ul>", {"red", "green"}},
      {"Which is <b>not</b> a <strong>prime</strong>, <i>really</i>?",
       {"Which is not a prime, really?"}},
      {"H<sub>2</sub>O and x<sup>2</sup>, <span class=\"x\">plain</span> "
       "<font color=\"red\">red</font> <u>under</u> <em>em</em>",
       {"H2O and x2, plain red under em"}},
      {"  many \t\r\n  blanks   between\nwords  ", {"many blanks between words"}},
      {"&lt;b&gt; is bold &amp; &quot;strong&quot; &#65;&#x42;", {"<b> is bold & \"strong\" AB"}},
      {"Caf&eacute; &nbsp;", {"Caf\xC3\xA9 \xC2\xA0"}},
      {"a < b and c<3", {"a < b and c<3"}},
      {"<!-- the editor's note -->Shown<script>hidden()</script><style>p{}</style>", {"Shown"}},
      {"<a href=\"x>y\">link</a> text", {"link text"}},
      {"", {}},
      {"<p></p><p> </p>", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.html);
    const PlainHtml plain = PlainFromHtml(c.html);
    // A refused text has no lines either, so the cases that expect none would pass without this
    // check.
    EXPECT_EQ(plain.problem, "");
    EXPECT_EQ(plain.lines, c.lines);
  }
}

TEST(HtmlTextTest, WhatNeedsMoreThanTextIsRefusedByName) {
  struct Case {
    const char* html;
    const char* problem;
  };
  // The number 1114112 is 0x110000, one past the last Unicode code point, and D800 is a surrogate;
  // neither is a character. Tag names are lowered before the lookup, so AUDIO is reported as
  // audio.
  const Case kCases[] = {
      {"<p>Who is this? <img src=\"@@PLUGINFILE@@/a.png\" alt=\"a\"></p>",
       "HTML <img> cannot be taken: a question file holds text only"},
      {"<table><tr><td>1</td></tr></table>",
       "HTML <table> cannot be taken: a question file holds text only"},
      {"<AUDIO controls>", "HTML <audio> cannot be taken: a question file holds text only"},
      {"<video>", "HTML <video> cannot be taken: a question file holds text only"},
      {"Solve \\(x^2 = 4\\)", "an equation (\\() cannot be taken: a question file holds text only"},
      {"$$\\sqrt{2}$$", "an equation ($$) cannot be taken: a question file holds text only"},
      {"bad &#0; reference", "\"&#0;\" names no character"},
      {"&#xD800;", "\"&#xD800;\" names no character"},
      {"&#1114112;", "\"&#1114112;\" names no character"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(PlainFromHtml(c.html).problem, c.problem);
  }
}

}  // namespace
}  // namespace vellicor

#pragma once

// Pages and rows written out byte for byte from the rules of the page, not
// taken from the tool's sources: the expectations every other page in the
// tests is checked against, directly or through the reference page that
// test_support builds from format_row and is itself checked against these.
// Each source line is one line of the page, its CR LF written out.
#include <string>

namespace fixture {

inline const std::string prologue =
    "<HTML><BODY>\r\n"
    "<CENTER>\r\n"
    "<TABLE BORDER>\r\n"
    "<TR ALIGN=\"right\"><TD>\x81\x40</TD><TD>00</TD><TD>01</TD><TD>02</TD><TD>03</TD><TD>04</TD>"
    "<TD>05</TD><TD>06</TD><TD>07</TD><TD>08</TD><TD>09</TD>\r\n"
    "    <TD>10</TD><TD>11</TD><TD>12</TD><TD>13</TD><TD>14</TD><TD>15</TD><TD>16</TD><TD>17</TD>"
    "<TD>18</TD><TD>19</TD></TR>\r\n";

// One empty line stands between the last row and the table's end tag.
inline const std::string epilogue =
    "\r\n"
    "</TABLE>\r\n"
    "</CENTER>\r\n"
    "</BODY></HTML>\r\n";

// Data rows, named by their start. The mid-row break follows the value that
// leaves the remainder 9 modulo 20, wherever that falls in the row.
inline const std::string row_0 =
    "<TR "
    "ALIGN=\"right\"><TD>0</TD><TD>&#0;</TD><TD>&#1;</TD><TD>&#2;</TD><TD>&#3;</TD><TD>&#4;</TD>"
    "<TD>&#5;</TD><TD>&#6;</TD><TD>&#7;</TD><TD>&#8;</TD><TD>&#9;</TD>\r\n"
    "    <TD>&#10;</TD><TD>&#11;</TD><TD>&#12;</TD><TD>&#13;</TD><TD>&#14;</TD><TD>&#15;</TD>"
    "<TD>&#16;</TD><TD>&#17;</TD><TD>&#18;</TD><TD>&#19;</TD></TR>\r\n";
inline const std::string row_20 =
    "<TR ALIGN=\"right\"><TD>20</TD><TD>&#20;</TD><TD>&#21;</TD><TD>&#22;</TD><TD>&#23;</TD>"
    "<TD>&#24;</TD><TD>&#25;</TD><TD>&#26;</TD><TD>&#27;</TD><TD>&#28;</TD><TD>&#29;</TD>\r\n"
    "    <TD>&#30;</TD><TD>&#31;</TD><TD>&#32;</TD><TD>&#33;</TD><TD>&#34;</TD><TD>&#35;</TD>"
    "<TD>&#36;</TD><TD>&#37;</TD><TD>&#38;</TD><TD>&#39;</TD></TR>\r\n";
inline const std::string row_5 =
    "<TR "
    "ALIGN=\"right\"><TD>5</TD><TD>&#5;</TD><TD>&#6;</TD><TD>&#7;</TD><TD>&#8;</TD><TD>&#9;</TD>"
    "\r\n"
    "    <TD>&#10;</TD><TD>&#11;</TD><TD>&#12;</TD><TD>&#13;</TD><TD>&#14;</TD><TD>&#15;</TD>"
    "<TD>&#16;</TD><TD>&#17;</TD><TD>&#18;</TD><TD>&#19;</TD><TD>&#20;</TD><TD>&#21;</TD>"
    "<TD>&#22;</TD><TD>&#23;</TD><TD>&#24;</TD></TR>\r\n";
inline const std::string row_25 =
    "<TR ALIGN=\"right\"><TD>25</TD><TD>&#25;</TD><TD>&#26;</TD><TD>&#27;</TD><TD>&#28;</TD>"
    "<TD>&#29;</TD>\r\n"
    "    <TD>&#30;</TD><TD>&#31;</TD><TD>&#32;</TD><TD>&#33;</TD><TD>&#34;</TD><TD>&#35;</TD>"
    "<TD>&#36;</TD><TD>&#37;</TD><TD>&#38;</TD><TD>&#39;</TD><TD>&#40;</TD><TD>&#41;</TD>"
    "<TD>&#42;</TD><TD>&#43;</TD><TD>&#44;</TD></TR>\r\n";
// A First that leaves the remainder 9: the break follows the first cell.
inline const std::string row_9 =
    "<TR ALIGN=\"right\"><TD>9</TD><TD>&#9;</TD>\r\n"
    "    <TD>&#10;</TD><TD>&#11;</TD><TD>&#12;</TD><TD>&#13;</TD><TD>&#14;</TD><TD>&#15;</TD>"
    "<TD>&#16;</TD><TD>&#17;</TD><TD>&#18;</TD><TD>&#19;</TD><TD>&#20;</TD><TD>&#21;</TD>"
    "<TD>&#22;</TD><TD>&#23;</TD><TD>&#24;</TD><TD>&#25;</TD><TD>&#26;</TD><TD>&#27;</TD>"
    "<TD>&#28;</TD></TR>\r\n";
// A First that leaves the remainder 10: the break falls after the last cell,
// just before the row end.
inline const std::string row_10 =
    "<TR ALIGN=\"right\"><TD>10</TD><TD>&#10;</TD><TD>&#11;</TD><TD>&#12;</TD><TD>&#13;</TD>"
    "<TD>&#14;</TD><TD>&#15;</TD><TD>&#16;</TD><TD>&#17;</TD><TD>&#18;</TD><TD>&#19;</TD>"
    "<TD>&#20;</TD><TD>&#21;</TD><TD>&#22;</TD><TD>&#23;</TD><TD>&#24;</TD><TD>&#25;</TD>"
    "<TD>&#26;</TD><TD>&#27;</TD><TD>&#28;</TD><TD>&#29;</TD>\r\n"
    "    </TR>\r\n";
// The values gain a digit inside the row.
inline const std::string row_999990 =
    "<TR ALIGN=\"right\"><TD>999990</TD><TD>&#999990;</TD><TD>&#999991;</TD><TD>&#999992;</TD>"
    "<TD>&#999993;</TD><TD>&#999994;</TD><TD>&#999995;</TD><TD>&#999996;</TD><TD>&#999997;</TD>"
    "<TD>&#999998;</TD><TD>&#999999;</TD><TD>&#1000000;</TD><TD>&#1000001;</TD>"
    "<TD>&#1000002;</TD><TD>&#1000003;</TD><TD>&#1000004;</TD><TD>&#1000005;</TD>"
    "<TD>&#1000006;</TD><TD>&#1000007;</TD><TD>&#1000008;</TD><TD>&#1000009;</TD>\r\n"
    "    </TR>\r\n";
// Past 2^31 - 1 the values stay unsigned decimals.
inline const std::string row_2147483640 =
    "<TR ALIGN=\"right\"><TD>2147483640</TD><TD>&#2147483640;</TD><TD>&#2147483641;</TD>"
    "<TD>&#2147483642;</TD><TD>&#2147483643;</TD><TD>&#2147483644;</TD><TD>&#2147483645;</TD>"
    "<TD>&#2147483646;</TD><TD>&#2147483647;</TD><TD>&#2147483648;</TD><TD>&#2147483649;</TD>"
    "\r\n"
    "    <TD>&#2147483650;</TD><TD>&#2147483651;</TD><TD>&#2147483652;</TD><TD>&#2147483653;</TD>"
    "<TD>&#2147483654;</TD><TD>&#2147483655;</TD><TD>&#2147483656;</TD><TD>&#2147483657;</TD>"
    "<TD>&#2147483658;</TD><TD>&#2147483659;</TD></TR>\r\n";
// The last row start below 2^32 that is a multiple of ten: its values run on
// past 4294967295 without wrapping to 0.
inline const std::string row_4294967290 =
    "<TR ALIGN=\"right\"><TD>4294967290</TD><TD>&#4294967290;</TD><TD>&#4294967291;</TD>"
    "<TD>&#4294967292;</TD><TD>&#4294967293;</TD><TD>&#4294967294;</TD><TD>&#4294967295;</TD>"
    "<TD>&#4294967296;</TD><TD>&#4294967297;</TD><TD>&#4294967298;</TD><TD>&#4294967299;</TD>"
    "<TD>&#4294967300;</TD><TD>&#4294967301;</TD><TD>&#4294967302;</TD><TD>&#4294967303;</TD>"
    "<TD>&#4294967304;</TD><TD>&#4294967305;</TD><TD>&#4294967306;</TD><TD>&#4294967307;</TD>"
    "<TD>&#4294967308;</TD><TD>&#4294967309;</TD>\r\n"
    "    </TR>\r\n";

// The worked examples, whole.
inline const std::string page_no_rows = prologue + epilogue;                // 341 bytes
inline const std::string page_0_20 = prologue + row_0 + epilogue;           // 652 bytes
inline const std::string page_0_21 = prologue + row_0 + row_20 + epilogue;  // 974 bytes
inline const std::string page_5_30 = prologue + row_5 + row_25 + epilogue;  // 979 bytes
inline const std::string page_10_11 = prologue + row_10 + epilogue;         // 663 bytes

}  // namespace fixture

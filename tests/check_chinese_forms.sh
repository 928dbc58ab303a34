#!/bin/sh
# Every text of one Chinese form is already written in that form's script:
# OpenCC's conversion to the script leaves each one as it is. The texts are
# the libraries' messages, the window's command line and table (from
# kavelo_text_dump) and kavelo-cli's help of every command.
#   check_chinese_forms.sh zh-Hans|zh-Hant DUMP TABLE.ts CLI WORKDIR
# Ends with 77 (skipped) when opencc is not installed.
set -eu
form=$1 dump=$2 table=$3 cli=$4 work=$5
if ! command -v opencc >/dev/null 2>&1; then
    echo "opencc is not installed (Debian: apt install opencc); the check of the Chinese forms is skipped"
    exit 77
fi
case $form in
    zh-Hans) config=t2s.json ;;
    zh-Hant) config=s2tw.json ;;
    *) echo "unknown form $form"; exit 2 ;;
esac
mkdir -p "$work"
texts=$work/texts-$form.txt
"$dump" "$form" "$table" >"$texts"
"$cli" --lang "$form" --help >>"$texts"
for command in info list export-pictures export-animations import restore snapshot compare; do
    "$cli" --lang "$form" "$command" --help >>"$texts"
done
opencc -c "$config" -i "$texts" -o "$work/converted-$form.txt"
# The original window labels keep their characters byte for byte, also the
# two where OpenCC's Taiwan form writes another: 游 for 遊, 后 for 後.
kept='^(游戲目錄|樂園之卵以后的角色顏色在動畫模式才能正常顯示)$'
if [ "$form" != zh-Hant ]; then kept='^$'; fi
paste -d '\n' "$texts" "$work/converted-$form.txt" | awk -v kept="$kept" '
    NR % 2 == 1 { text = $0; next }
    text != $0 && text !~ kept { print "  " text "\n    -> " $0 }' >"$work/wrong-$form.txt"
if [ -s "$work/wrong-$form.txt" ]; then
    echo "texts of $form not yet in its script (OpenCC $config would write them as shown):"
    cat "$work/wrong-$form.txt"
    exit 1
fi
echo "$(wc -l <"$texts") lines of $form checked with OpenCC $config"

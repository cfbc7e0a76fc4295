#!/usr/bin/env bash
# Where wma-run's output goes and what stays behind: -o through links, to
# descriptors, FIFOs, the null device and files of every kind, their mode,
# owner and group, as the user running the test and as nobody; a table
# formatted on fewer threads when threads cannot start or run out of
# memory; and input that fits in a memory limit, read and written under it
# on as many threads as may be. Interrupts: signals_test.sh.
# Usage: outputs_test.sh WMA_RUN WMA_RUN_TEST_SEAMS SAMPLE
set -u
run=$1 seams=$2 sample=$3
work=$(mktemp -d)
home=
trap 'rm -rf "$work" ${home:+"$home"}' EXIT
here=$(dirname "$0")
. "$here/cli_expect.sh"

# Root may write anything, and a runner that replaced the link a name such
# as /dev/stdout leads through would replace the system's own: so every
# case runs as the user running the test and, when that is root, as nobody
# too, in a folder of nobody's own under /tmp, with copies of the runner
# and its libraries (the build tree may be closed to nobody).
as_nobody() { if [ "$(id -u)" -eq 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }
users=self
if [ "$(id -u)" -eq 0 ]; then
  users="self nobody"
  home=$(mktemp -d /tmp/wma-nobody.XXXXXX)
  bin=$(dirname "$run")
  cp "$run" "$bin/WMA.so" "$bin/libSysFuncs.so" "$home/"
  cp "$sample" "$home/sample.csv"
  chmod 755 "$home"
  chown -R 65534:65534 "$home"
fi
# as_user USER: sets user_run (the command that runs wma-run as USER),
# user_sample and user_work (an empty folder USER owns).
as_user() {
  if [ "$1" = nobody ]; then
    user_run=(setpriv --reuid=65534 --regid=65534 --clear-groups "$home/wma-run")
    user_sample=$home/sample.csv user_work=$home/work
    rm -rf "$user_work"
    as_nobody mkdir "$user_work"
  else
    user_run=("$run")
    user_sample=$sample user_work=$work/self
    rm -rf "$user_work"
    mkdir "$user_work"
  fi
}
"$run" "$sample" >"$work/table" 2>/dev/null || fail "plain run failed"
same_table() { cmp -s "$work/table" "$1" || fail "$2: another table ($(wc -l <"$1") lines)"; }
# -o names: a link to a file replaces the file and stays a link; a link to
# standard output writes there, as > and >> left it; so does /dev/stdout;
# a FIFO is written in place; - is standard output.
printf 'old\n' >"$work/real.csv"
ln -s real.csv "$work/link.csv"
"$run" "$sample" -o "$work/link.csv" 2>/dev/null || fail "-o through a link failed"
[ -L "$work/link.csv" ] || fail "-o replaced the link itself"
same_table "$work/real.csv" "-o through a link to a file"
ln -s /proc/self/fd/1 "$work/to-stdout"
"$run" "$sample" -o "$work/to-stdout" >"$work/redirected.csv" 2>/dev/null || fail "-o to a link to standard output failed"
same_table "$work/redirected.csv" "-o through a link to standard output"
[ -L "$work/to-stdout" ] || fail "-o replaced the link to standard output"
# Names of standard output, written where > and >> left it. Root tries
# the names whose links are the kernel's own alone.
for user in $users; do
  as_user "$user"
  stdout_names=/proc/self/fd/1
  [ "$(id -u)" -ne 0 ] || [ "$user" = nobody ] && stdout_names="$stdout_names /dev/stdout /dev/fd/1"
  for name in $stdout_names; do
    printf 'first line\n' >"$user_work/log.csv"
    "${user_run[@]}" "$user_sample" -o "$name" >>"$user_work/log.csv" 2>/dev/null || fail "$user: -o $name failed"
    { printf 'first line\n'; cat "$work/table"; } | cmp -s - "$user_work/log.csv" || fail "$user: -o $name >> did not append"
  done
done
# A descriptor's name is an entry that exists in the kernel's folders of
# descriptors, as it leads there, not a spelling: /dev/fd/01 is no entry,
# and a plain name of the file standard output is on is a file, replaced.
for user in $users; do
  as_user "$user"
  printf 'first line\n' >"$user_work/thread.csv"
  "${user_run[@]}" "$user_sample" -o /proc/thread-self/fd/1 >>"$user_work/thread.csv" 2>/dev/null ||
    fail "$user: -o /proc/thread-self/fd/1 failed"
  { printf 'first line\n'; cat "$work/table"; } | cmp -s - "$user_work/thread.csv" ||
    fail "$user: -o /proc/thread-self/fd/1 >> did not append"
  for name in /dev/fd/01 /proc/self/fd/001 /dev/fd/9; do
    "${user_run[@]}" "$user_sample" -o "$name" >"$user_work/out" 2>"$user_work/err"
    [ $? -eq 5 ] || fail "$user: -o $name: not exit 5"
    [ ! -s "$user_work/out" ] || fail "$user: -o $name wrote to standard output"
    grep -q "^wma-run: $name: cannot open the file for writing: Bad file descriptor" "$user_work/err" ||
      fail "$user: -o $name: $(cat "$user_work/err")"
  done
  for redirect in '>' '>>'; do
    printf 'first line\n' >"$user_work/plain.csv"
    [ "$user" = self ] || chown 65534:65534 "$user_work/plain.csv"
    if [ "$redirect" = '>' ]; then
      "${user_run[@]}" "$user_sample" -o "$user_work/plain.csv" >"$user_work/plain.csv" 2>/dev/null
    else
      "${user_run[@]}" "$user_sample" -o "$user_work/plain.csv" >>"$user_work/plain.csv" 2>/dev/null
    fi
    [ $? -eq 0 ] || fail "$user: -o FILE $redirect FILE failed"
    same_table "$user_work/plain.csv" "$user: -o FILE $redirect FILE"
  done
done
"$run" "$sample" -o /dev/fd/3 3>"$work/fd3.csv" 2>/dev/null || fail "-o /dev/fd/3 failed"
same_table "$work/fd3.csv" "-o /dev/fd/3"
expect 5 "/dev/fd/9: cannot open the file for writing: Bad file descriptor" "$sample" -o /dev/fd/9
mkfifo "$work/fifo"
cat "$work/fifo" >"$work/from-fifo.csv" &
"$run" "$sample" -o "$work/fifo" 2>/dev/null || fail "-o FIFO failed"
wait
same_table "$work/from-fifo.csv" "-o FIFO"
[ -p "$work/fifo" ] || fail "-o replaced the FIFO"
"$run" "$sample" -o - >"$work/dash.csv" 2>/dev/null || fail "-o - failed"
same_table "$work/dash.csv" "-o -"
# A hard link: the file is replaced, the other name keeps the old table.
printf 'old\n' >"$work/hard.csv"
ln "$work/hard.csv" "$work/other-name.csv"
"$run" "$sample" -o "$work/hard.csv" 2>/dev/null || fail "-o over a hard link failed"
same_table "$work/hard.csv" "-o over a hard link"
[ "$(cat "$work/other-name.csv")" = old ] || fail "a hard link's other name changed"
# A name of 255 bytes: the temporary file's name stays inside the limit.
long=$work/$(printf 'n%.0s' {1..251}).csv
"$run" "$sample" -o "$long" 2>"$work/long.err" || fail "a 255-byte -o name: $(cat "$work/long.err")"
same_table "$long" "-o with a 255-byte name"
expect 5 "$work: cannot open the file for writing: Is a directory" "$sample" -o "$work"
no_temporary_files "-o"

# Both outputs may go to the null device, found by what it is (a link to
# it, a node of its numbers made elsewhere) rather than by its name; any
# other shared device, or a file that is only named like it, is one file.
ln -s /dev/null "$work/null-link"
null_pairs="/dev/null:/dev/null /dev/null:$work/null-link $work/null-link:$work/null-link"
if [ "$(id -u)" -eq 0 ] && mknod "$work/null-node" c "$(stat -c '%t %T' /dev/null | { read -r a b; echo $((16#$a)) $((16#$b)); })" 2>/dev/null &&
  [ -c "$work/null-node" ]; then
  null_pairs="$null_pairs $work/null-node:$work/null-node $work/null-node:/dev/null"
fi
for pair in $null_pairs; do
  "$run" "$sample" -o "${pair%%:*}" --chart "${pair#*:}" >"$work/out" 2>"$work/err" ||
    fail "-o ${pair%%:*} --chart ${pair#*:}: $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "-o ${pair%%:*} --chart ${pair#*:} wrote to standard output"
  grep -q "^wma-run: bars 5550," "$work/err" || fail "-o ${pair%%:*} --chart ${pair#*:}: no summary"
done
mkdir "$work/dev"
printf 'x\n' >"$work/dev/null"
for name in /dev/full /dev/zero "$work/dev/null"; do
  expect 2 "-o and --chart name the same file" "$sample" -o "$name" --chart "$name"
done
[ "$(cat "$work/dev/null")" = x ] || fail "a refused run changed $work/dev/null"

# A new file's mode is what the umask leaves of 666; a replaced file keeps
# its own, whatever the umask: the table's and the chart's alike.
for user in $users; do
  as_user "$user"
  for case in 022:644 077:600 002:664 027:640; do
    mask=${case%:*} mode=${case#*:}
    (umask "$mask" && "${user_run[@]}" "$user_sample" -o "$user_work/new-$mask.csv" \
      --chart "$user_work/new-$mask.svg" 2>/dev/null) || fail "$user: umask $mask: the run failed"
    for made in "$user_work/new-$mask.csv" "$user_work/new-$mask.svg"; do
      [ "$(stat -c %a "$made")" = "$mode" ] || fail "$user: umask $mask: a new file of mode $(stat -c %a "$made"), not $mode"
    done
  done
  for mode in 664 640 604 666; do
    "${user_run[@]}" "$user_sample" -o "$user_work/kept-$mode.csv" --chart "$user_work/kept-$mode.svg" 2>/dev/null
    chmod "$mode" "$user_work/kept-$mode.csv" "$user_work/kept-$mode.svg"
    (umask 077 && "${user_run[@]}" "$user_sample" -o "$user_work/kept-$mode.csv" \
      --chart "$user_work/kept-$mode.svg" 2>/dev/null) || fail "$user: replacing a file of mode $mode failed"
    for kept in "$user_work/kept-$mode.csv" "$user_work/kept-$mode.svg"; do
      [ "$(stat -c %a "$kept")" = "$mode" ] || fail "$user: a replaced file of mode $mode became $(stat -c %a "$kept")"
    done
    same_table "$user_work/kept-$mode.csv" "$user: a replaced file of mode $mode"
  done
done

# A replaced file keeps its owner and group where the run may set them:
# root sets both; a user sets a group of the user's own, and owns what it
# replaces otherwise, even in a folder that gives new files its group.
# Each case: who runs (a uid and its groups), the file's owner before, and
# after, and the folder (the runner's own, or one of group 4242 that new
# files take).
if [ "$(id -u)" -eq 0 ]; then
  mkdir "$home/setgid"
  chown 65534:4242 "$home/setgid"
  chmod 2775 "$home/setgid"
  for case in 0:0:65534:65534:65534:65534:own 0:0:65534:4242:65534:4242:own 0:0:1234:5678:1234:5678:own \
    65534:4242:0:4242:65534:4242:own 65534::0:0:65534:65534:own 65534::0:4242:65534:65534:own \
    65534::65534:65534:65534:65534:setgid 0:0:0:0:0:0:setgid; do
    IFS=: read -r uid groups owner group kept_owner kept_group folder <<<"$case"
    [ -n "$groups" ] && runner_groups=--groups=$groups || runner_groups=--clear-groups
    if [ "$folder" = setgid ]; then
      folder=$home/setgid
    elif [ "$uid" -eq 0 ]; then
      folder=$work/self
    else
      folder=$home/work
    fi
    rm -f "$folder/owned.csv"
    printf 'old\n' >"$folder/owned.csv"
    chown "$owner:$group" "$folder/owned.csv"
    chmod 666 "$folder/owned.csv"
    setpriv --reuid="$uid" --regid="$uid" "$runner_groups" "$home/wma-run" "$home/sample.csv" \
      -o "$folder/owned.csv" 2>"$work/err" || fail "$uid replacing a file of $owner:$group: $(cat "$work/err")"
    [ "$(stat -c %u:%g:%a "$folder/owned.csv")" = "$kept_owner:$kept_group:666" ] ||
      fail "$uid ($groups) replacing a file of $owner:$group: now $(stat -c %u:%g:%a "$folder/owned.csv")"
    same_table "$folder/owned.csv" "$uid replacing a file of $owner:$group"
  done
fi

# What a file's permissions refuse, said as such and found before the
# input is read (a missing input, which would be exit 1, shows it): a
# read-only file; a file in a folder that takes no new file. Root may write
# anything, so these run as nobody.
[ "$(id -u)" -eq 0 ] && as_user nobody || as_user self
mkdir "$work/locked"
printf 'old\n' >"$work/locked/writable.csv"
printf 'old\n' >"$work/read-only.csv"
chmod 666 "$work/locked/writable.csv"
chmod 444 "$work/read-only.csv"
chmod 555 "$work/locked"
chmod 777 "$work"
for input in "$user_sample" "$work/missing.csv"; do
  "${user_run[@]}" "$input" -o "$work/locked/writable.csv" >"$work/out" 2>"$work/err"
  [ $? -eq 5 ] || fail "a file in a read-only folder, input $input: not exit 5"
  grep -q "locked/writable\.csv: cannot open the file for writing: cannot create a file in its folder $work/locked: Permission denied" \
    "$work/err" || fail "a file in a read-only folder: $(cat "$work/err")"
  "${user_run[@]}" "$input" -o "$work/read-only.csv" >"$work/out" 2>"$work/err"
  [ $? -eq 5 ] || fail "a read-only file, input $input: not exit 5"
  grep -q "read-only\.csv: cannot open the file for writing: the file is read-only" "$work/err" ||
    fail "a read-only file: $(cat "$work/err")"
  [ "$(cat "$work/read-only.csv")" = old ] || fail "a read-only file was replaced"
done
chmod 755 "$work/locked"
chmod 700 "$work"

# A file the run may write but not replace: in a sticky folder (as /tmp),
# only the file's owner, the folder's owner or root may replace a file, so
# another user's is refused at once, as a read-only file is, and any other
# is replaced. Each case: the folder's mode and owner, the file's owner,
# who runs, and what becomes of the file.
if [ "$(id -u)" -eq 0 ]; then
  number=0
  for case in 1777:0:0:nobody:refused 1777:0:1234:nobody:refused 1777:0:65534:nobody:replaced \
    1777:65534:0:nobody:replaced 1777:0:65534:root:replaced 1777:65534:1234:root:replaced 0777:0:0:nobody:replaced; do
    IFS=: read -r folder_mode folder_owner file_owner runner verdict <<<"$case"
    number=$((number + 1))
    folder=$home/sticky-$number
    mkdir "$folder"
    printf 'old\n' >"$folder/theirs.csv"
    chown "$file_owner" "$folder/theirs.csv"
    chmod 666 "$folder/theirs.csv"
    chown "$folder_owner" "$folder"
    chmod "$folder_mode" "$folder"
    [ "$runner" = root ] && uid=0 || uid=65534
    what="$runner, a file of $file_owner's in a folder of $folder_owner's of mode $folder_mode"
    if [ "$verdict" = refused ]; then
      setpriv --reuid=$uid --regid=$uid --clear-groups "$home/wma-run" "$home/missing.csv" -o "$folder/theirs.csv" \
        >"$work/out" 2>"$work/err"
      [ $? -eq 5 ] || fail "$what: not exit 5 ($(cat "$work/err"))"
      grep -q "theirs\.csv: cannot open the file for writing: another user's file in a folder where only its owner may replace it" \
        "$work/err" || fail "$what: $(cat "$work/err")"
      [ "$(cat "$folder/theirs.csv")" = old ] || fail "$what: the file changed"
    else
      setpriv --reuid=$uid --regid=$uid --clear-groups "$home/wma-run" "$home/sample.csv" -o "$folder/theirs.csv" \
        2>"$work/err" || fail "$what: $(cat "$work/err")"
      same_table "$folder/theirs.csv" "$what"
    fi
    left=$(find "$folder" -name '*.tmp-*')
    [ -z "$left" ] || fail "$what: temporary files left: $left"
  done
fi

# Formatting threads that cannot start: the table is formatted on those
# that did, down to the calling thread alone, and is the same.
for started in 0 1 3; do
  WMA_TEST_THREADS_THAT_START=$started "$seams" --threads 4 "$sample" >"$work/threads.csv" 2>"$work/threads.err" ||
    fail "$started of 4 threads started: $(cat "$work/threads.err")"
  same_table "$work/threads.csv" "$started of 4 threads started"
done

# Formatting threads out of memory, on a file of many chunks of rows: the
# others format their rows, down to the calling thread alone, and the
# table is the same; exit 6 once the calling thread cannot go on either,
# with a prefix of the table written and said to be incomplete.
awk 'BEGIN { print "Date,Close"; for (i = 0; i < 300000; i++) printf "%d-%02d-%02d,%d.%02d\n", 1900 + int(i / 336) % 200, 1 + int(i / 28) % 12, 1 + i % 28, 50 + i % 37, i % 100 }' \
  >"$work/many-rows.csv"
"$run" --threads 1 "$work/many-rows.csv" >"$work/many-rows.table" 2>/dev/null || fail "many rows on one thread failed"
for failing in 0 2 1@3 0,1,2 workers workers@2; do
  WMA_TEST_OUT_OF_MEMORY=$failing "$seams" --threads 4 "$work/many-rows.csv" >"$work/threads.csv" 2>"$work/threads.err" ||
    fail "formatting threads $failing out of memory: $(cat "$work/threads.err")"
  cmp -s "$work/many-rows.table" "$work/threads.csv" || fail "formatting threads $failing out of memory: another table"
done
WMA_TEST_OUT_OF_MEMORY=workers,calling run=$seams expect 6 "^wma-run: out of memory$" --threads 4 "$sample"
WMA_TEST_OUT_OF_MEMORY=calling run=$seams expect 6 "^wma-run: out of memory$" --threads 1 "$sample"
WMA_TEST_OUT_OF_MEMORY=workers@1,calling@2 "$seams" --threads 4 "$work/many-rows.csv" >"$work/threads.csv" 2>"$work/threads.err"
status=$?
[ "$status" -eq 6 ] || fail "the calling thread out of memory after rows went out: exit $status"
written=$(wc -c <"$work/threads.csv")
[ "$written" -gt 0 ] && [ "$written" -lt "$(wc -c <"$work/many-rows.table")" ] &&
  head -c "$written" "$work/many-rows.table" | cmp -s - "$work/threads.csv" ||
  fail "the calling thread out of memory after rows went out: not a prefix of the table"
grep -q "standard output: the table written there is incomplete" "$work/threads.err" ||
  fail "the calling thread out of memory after rows went out: $(cat "$work/threads.err")"

# Input that fits in memory is read under a limit it fits in, whatever its
# first rows say: a first date of 200 KB, and short first rows before
# long ones.
if ! sanitized; then
  { echo Date,Close; printf '%0204800d,1\n' 0; yes 2020-01-01,1 | head -n 100000; } >"$work/long-first-date.csv"
  { echo Date,Close; yes ,1 | head -n 1024; yes "$(printf '%060d' 0),1" | head -n 300000; } >"$work/short-first.csv"
  for file in long-first-date short-first; do
    (
      ulimit -v 400000
      "$run" "$work/$file.csv" -o /dev/null 2>"$work/limited.err"
    ) || fail "$file.csv under a memory limit: $(head -c 300 "$work/limited.err")"
  done
  # A run that fits on one thread fits on 64: threads that cannot start or
  # allocate leave their rows to the others.
  for limit in 100000 400000; do
    (
      ulimit -v $limit
      "$run" --threads 64 "$work/many-rows.csv" >"$work/limited.csv" 2>"$work/limited.err"
    ) || fail "64 threads under ulimit -v $limit: $(head -c 300 "$work/limited.err")"
    cmp -s "$work/many-rows.table" "$work/limited.csv" || fail "64 threads under ulimit -v $limit: another table"
  done
fi

finish "wma-run output"

# Sourced by the build and CI scripts: `stage <name> <command...>` runs one
# stage and prints how long it took and, where it compiled, how many of its
# compilations the compiler cache answered.

ccache_counts() {
  command -v ccache >/dev/null 2>&1 || { echo "0 0"; return; }
  ccache --print-stats 2>/dev/null | awk '
    $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
    $1 == "cache_miss" { misses += $2 }
    END { print hits + 0, misses + 0 }'
}

stage() {
  local name=$1
  shift
  local started=$SECONDS before after status=0
  before=$(ccache_counts)
  echo "== $name"
  "$@" || status=$?
  after=$(ccache_counts)
  local hits=$(( ${after% *} - ${before% *} )) misses=$(( ${after#* } - ${before#* } ))
  local cache=""
  if (( hits + misses > 0 )); then
    cache=", compiler cache: $hits of $((hits + misses)) compilations hit ($(( 100 * hits / (hits + misses) )) %)"
  fi
  echo "== $name: $((SECONDS - started)) s$cache$( ((status)) && echo ", FAILED ($status)")"
  return $status
}

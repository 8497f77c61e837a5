# bash completion for vellicor: the commands, their options and their values, and the files
# of the kind each command reads (question files NAME.TTF; for import a bank, .csv, .xlsx, .ods,
# .txt, .gift, .json or .xml),
# any case, with the folders to reach them. It needs no other completion package.

# The files ending in one of the extensions, in any case, and the folders.
_vellicor_files() {
  local cur="$1" extension pattern character i
  shift
  local IFS=$'\n'
  for extension in "$@"; do
    pattern=""
    for ((i = 0; i < ${#extension}; i++)); do
      character="${extension:i:1}"
      pattern+="[${character,}${character^}]"
    done
    COMPREPLY+=($(compgen -f -X "!*.$pattern" -- "$cur"))
  done
  COMPREPLY+=($(compgen -d -- "$cur"))
  # Names are quoted as names and folders end in a slash.
  compopt -o filenames 2>/dev/null || true
}

_vellicor() {
  local cur="${COMP_WORDS[COMP_CWORD]}" command="${COMP_WORDS[1]:-}"
  local options="" valued="" word value_of="" ended="" operands=0 i
  COMPREPLY=()
  if ((COMP_CWORD == 1)); then
    COMPREPLY=($(compgen -W "check convert import export --help -h --version" -- "$cur"))
    return 0
  fi
  case "$command" in
    check) ;;
    convert) options="--force" ;;
    export)
      options="--bom --no-bom"
      valued="--to"
      ;;
    import)
      options="--force --shuffle --skip-faulty --strict"
      valued="--title --author --from --encoding --sheet"
      ;;
    *) return 0 ;;
  esac

  # The words before this one: operands, options, and the values of options ("--to csv",
  # "--to=csv", which bash splits at the "=").
  for ((i = 2; i < COMP_CWORD; i++)); do
    word="${COMP_WORDS[i]}"
    if [ -n "$value_of" ]; then
      [ "$word" = "=" ] || value_of=""
      continue
    fi
    if [ -z "$ended" ] && [ "$word" = "--" ]; then
      ended=yes
    elif [ -z "$ended" ] && [[ "$word" == -?* ]]; then
      [[ " $valued " != *" $word "* ]] || value_of="$word"
    else
      operands=$((operands + 1))
    fi
  done
  [ "$cur" != "=" ] || cur=""

  if [ -n "$value_of" ]; then
    case "$value_of" in
      --to) COMPREPLY=($(compgen -W "csv text gift json moodle" -- "$cur")) ;;
      --from) COMPREPLY=($(compgen -W "csv text gift json opentdb xlsx ods moodle" -- "$cur")) ;;
      --encoding)
        COMPREPLY=($(compgen -W "utf-8 utf-16 utf-16le utf-16be windows-1252 latin-1 cp437 mac-roman" \
          -- "$cur"))
        ;;
    esac
    return 0
  fi
  if [ -z "$ended" ] && [[ "$cur" == -* ]]; then
    COMPREPLY=($(compgen -W "$options $valued --help -h" -- "$cur"))
    return 0
  fi
  case "$command" in
    check | convert) _vellicor_files "$cur" TTF ;;
    export) ((operands > 0)) || _vellicor_files "$cur" TTF ;;
    # The bank, then the name of the new file, which is the user's to choose.
    import) ((operands > 0)) || _vellicor_files "$cur" csv xlsx ods txt gift json xml ;;
  esac
  return 0
}

complete -F _vellicor vellicor

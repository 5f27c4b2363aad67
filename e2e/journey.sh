# The arguments that every topic file of journeys takes, sourced by each
# with its own arguments before the shared steps of lib.sh:
#   TOPIC.sh JOURNEY PROGRAM JOURNEY_DB_TOOL SCREEN_MARKS_TOOL DEMO_DIR
case_name=$1
program=$2
journey_db=$3
screen_marks=$4
demo_dir=$5
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

// A name and a picture of one's own ("EDITPROFILE"): a name of 3 to 16 letters, digits and
// spaces, and one of the server's avatars. Checked here whatever the client checked; a refused
// change changes nothing. Seats copy the name and picture when they are taken, so others see
// them from the player's next table on.
import { BadRequest, int } from './fields.js';

const NAME_MIN = 3;
const NAME_MAX = 16;
const NAME_CHARS = /^[A-Za-z0-9 ]*$/;
const LONGEST_READ = 1024; // longer texts are refused without being looked at

const REFUSALS = {
  name: `A name has ${NAME_MIN} to ${NAME_MAX} letters, digits and spaces.`,
  avatar: 'This picture is not one of the pictures to choose from.',
};

// The name as it will be kept (spaces at its ends dropped), or null when it is not allowed.
export function checkName(text) {
  if (typeof text !== 'string' || text.length > LONGEST_READ) return null;
  const name = text.trim();
  if (name.length < NAME_MIN || name.length > NAME_MAX || !NAME_CHARS.test(name)) return null;
  return name;
}

export function profileHandlers(hub) {
  const answer = (socket, user, status, refusal) => {
    hub.emit(socket, 'EDITPROFILE', {
      status,
      un: user.name,
      av: user.avatar,
      pp: hub.ppUrl(user.avatar),
      avatars: Array.from({ length: hub.avatars.count }, (_, i) => hub.ppUrl(i)),
      ...(refusal ? { reason: refusal, msg: REFUSALS[refusal] } : {}),
    });
  };

  return {
    // {"un"?, "av"?}: either or both; with neither it only answers the current ones.
    EDITPROFILE({ socket, user }, data) {
      if (data.un !== undefined && typeof data.un !== 'string') throw new BadRequest('"un" must be a string');
      const av = int(data, 'av', { optional: true });
      const name = data.un === undefined ? user.name : checkName(data.un);
      if (name === null) {
        answer(socket, user, 'refused', 'name');
        return 'name refused';
      }
      if (av !== undefined && (av < 0 || av >= hub.avatars.count)) {
        answer(socket, user, 'refused', 'avatar');
        return 'avatar refused';
      }
      const avatar = av ?? user.avatar;
      const after = name === user.name && avatar === user.avatar ? user : hub.store.setProfile(user.id, { name, avatar });
      answer(socket, after, 'ok');
      return null;
    },
  };
}
